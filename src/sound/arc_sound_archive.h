// A resource archive seen by the sound lookup: entry windows on a descriptor of the archive file
// that every slot reads at its own offsets.
#pragma once

#include <atomic>
#include <memory>

#include "resources/arc.h"
#include "sound/sound_archive.h"

namespace qor {

class ArcSoundArchive final : public ISoundArchive {
  public:
    // `shared` is the engine's pointer to this archive when it is the voice archive: set while its
    // file is open, clear otherwise.
    explicit ArcSoundArchive(CArc& arc, std::atomic<CArc*>* shared = nullptr)
        : m_arc(arc), m_shared(shared) {}

    int64_t EntrySize(std::string_view name) override { return m_arc.EntrySize(name); }
    std::optional<ByteWindow> EntryWindow(std::string_view name) override;
    bool Reopen() override;
    void Close() override;

  private:
    CArc& m_arc;
    std::atomic<CArc*>* m_shared;
    std::shared_ptr<const platform::RandomAccessFile> m_file;
};

}  // namespace qor
