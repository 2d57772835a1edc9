// Archive writer: entry checks, the header, the sorted directory and the data area.
#include "qortool/aos_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/ascii.h"

namespace qortool {

namespace {

constexpr size_t kHeader = 273, kEntry = 40, kMaxName = 31, kNameField = 261;

void PutLe32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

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
        auto [it, fresh] = seen.emplace(qor::AsciiLower(e.name), e.name);
        if (!fresh) return e.name + ": same name as " + it->second + " ignoring case";
    }
    return {};
}

bool BuildAos(std::vector<AosInput> entries, std::string_view archiveName, std::vector<uint8_t>& out,
              std::string& error) {
    error = CheckAosInputs(entries);
    if (!error.empty()) return false;
    std::sort(entries.begin(), entries.end(),
              [](const AosInput& a, const AosInput& b) { return a.name < b.name; });

    const uint64_t dirSize = uint64_t(entries.size()) * kEntry;
    uint64_t total = kHeader + dirSize;
    for (const AosInput& e : entries) total += e.data.size();
    if (total > UINT32_MAX) {
        error = "the archive would be larger than 4 GiB";
        return false;
    }

    out.assign(kHeader + dirSize, 0);
    PutLe32(&out[4], uint32_t(kHeader + dirSize));
    PutLe32(&out[8], uint32_t(dirSize));
    std::memcpy(&out[12], archiveName.data(), std::min(archiveName.size(), kNameField - 1));
    uint32_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* d = &out[kHeader + i * kEntry];
        std::memcpy(d, entries[i].name.data(), entries[i].name.size());
        PutLe32(d + 32, offset);
        PutLe32(d + 36, uint32_t(entries[i].data.size()));
        offset += uint32_t(entries[i].data.size());
    }
    for (const AosInput& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return true;
}

}  // namespace qortool
