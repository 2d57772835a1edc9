// What the sound lookup needs of a resource archive: entry sizes, entry byte windows, and the
// voice archive's reopen and close.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sound/decoders.h"

namespace qor {

class ISoundArchive {
  public:
    virtual ~ISoundArchive() = default;
    // Size of the entry with this Shift-JIS name (ASCII case ignored); -1 when there is none.
    virtual int64_t EntrySize(std::string_view name) = 0;
    // The entry's bytes in the archive file; nullopt when absent or the file is not open.
    virtual std::optional<ByteWindow> EntryWindow(std::string_view name) = 0;
    // The voice archive's file is reopened for each voice and closed when the voice stops.
    virtual bool Reopen() = 0;
    virtual void Close() = 0;
};

}  // namespace qor
