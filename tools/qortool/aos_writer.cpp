// Archive writer: entry checks, the header, the sorted directory and the data area.
#include "qortool/aos_writer.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "base/byte_writer.h"
#include "resources/arc.h"

namespace qortool {

namespace {

// Checks the entries, sorts them and writes header, directory and data one after another into a
// single buffer. Sizes are added up before the first byte is written, since the header and
// directory describe data that come later. The name limit leaves one byte of the entry's field
// free.
constexpr size_t kMaxName = qor::kArcNameSize - 1, kNameField = 261;

}  // namespace

std::string CheckAosInputs(const std::vector<AosInput>& entries) {
    if (entries.empty()) return "no entries";
    std::map<std::string, std::string> seen;
    for (const AosInput& e : entries) {
        if (e.name.empty()) return "an entry has an empty name";
        if (e.name.size() > kMaxName) return e.name + ": name longer than 31 bytes";
        for (unsigned char c : e.name) {
            if (c < 0x20 || c > 0x7E) return e.name + ": name is not printable ASCII";
        }
        if (e.data.empty()) return e.name + ": empty file (an empty entry cannot be read)";
        // The key is the lower-case name and the value its first spelling: "Start.scr" after
        // "START.SCR" finds the key taken, and the message can show both.
        auto [it, fresh] = seen.emplace(qor::AsciiLower(e.name), e.name);
        if (!fresh) return e.name + ": same name as " + it->second + " ignoring case";
    }
    return {};
}

bool BuildAos(std::vector<AosInput> entries, std::string_view archiveName,
              std::vector<uint8_t>& out, std::string& error) {
    error = CheckAosInputs(entries);
    if (!error.empty()) return false;
    // No two names are equal after the check, so the order is fully determined.
    std::sort(entries.begin(), entries.end(),
              [](const AosInput& a, const AosInput& b) { return a.name < b.name; });

    const uint64_t dirSize = uint64_t(entries.size()) * qor::kArcEntrySize;
    uint64_t total = qor::kArcHeaderSize + dirSize;
    for (const AosInput& e : entries) total += e.data.size();
    // The sum is kept in 64 bits so that it cannot wrap before this test; past it, the casts to 32
    // bits below lose nothing.
    if (total > UINT32_MAX) {
        error = "the archive would be larger than 4 GiB";
        return false;
    }

    out.clear();
    out.reserve(total);
    qor::ByteWriter w(out);
    w.U32(0);
    w.U32(uint32_t(qor::kArcHeaderSize + dirSize));  // where the data start
    w.U32(uint32_t(dirSize));
    w.FixedString(archiveName.substr(0, kNameField - 1), kNameField);
    // Counted from the start of the data area, not of the file: entries of 10 and 5 bytes get
    // offsets 0 and 10.
    uint32_t offset = 0;
    for (const AosInput& e : entries) {
        w.FixedString(e.name, qor::kArcNameSize);
        w.U32(offset);
        w.U32(uint32_t(e.data.size()));
        offset += uint32_t(e.data.size());
    }
    // Must follow the directory's order, or the offsets would point at other entries' data.
    for (const AosInput& e : entries) w.Bytes(e.data);
    return true;
}

}  // namespace qortool
