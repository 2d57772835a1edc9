// Archive writer: builds .AOS archives the engine's reader opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qortool {

struct AosInput {
    std::string name;  // the entry name, as loaders ask for it (e.g. "START.SCR")
    std::vector<uint8_t> data;
};

// Why the entries cannot form an archive, or empty when they can: an empty entry (the engine
// cannot read one), a name that is empty, over 31 bytes or not printable ASCII, or two names that
// differ only in case (the engine could find only one of them).
std::string CheckAosInputs(const std::vector<AosInput>& entries);

// The archive bytes: entries sorted by name so equal inputs give equal archives; the four unread
// header bytes zero and the name field holding `archiveName` (at most 260 bytes kept). False with
// the reason in `error` when CheckAosInputs refuses or the data outgrow 32-bit offsets.
bool BuildAos(std::vector<AosInput> entries, std::string_view archiveName,
              std::vector<uint8_t>& out, std::string& error);

}  // namespace qortool
