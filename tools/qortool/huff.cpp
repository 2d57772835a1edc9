// qortool huff: pack a file into the engine's Huffman-packed form, or unpack one.
#include <cstdio>

#include "platform/files.h"
#include "qortool/commands.h"
#include "qortool/huff_packer.h"
#include "qortool/huff_unpack.h"

namespace qortool {

namespace {

constexpr size_t kMaxInput = size_t(1) << 32;
// Larger than anything the engine's load buffers take; a bigger declared size is taken as damage.
constexpr uint32_t kMaxUnpacked = 1u << 30;

bool Write(const std::string& path, std::span<const uint8_t> data) {
    if (qor::platform::WriteFileAtomic(path, data)) return true;
    std::fprintf(stderr, "qortool huff: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int RunHuff(const std::vector<std::string>& args) {
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack")) {
        std::fprintf(stderr,
                     "usage: qortool huff pack IN OUT\n       qortool huff unpack IN OUT\n");
        return 2;
    }
    const auto in = qor::platform::ReadWholeFile(args[1], kMaxInput);
    if (!in) {
        std::fprintf(stderr, "qortool huff: cannot read %s\n", args[1].c_str());
        return 1;
    }
    if (args[0] == "pack") {
        const auto packed = HuffPack(*in);
        if (!packed) {
            std::fprintf(stderr, "qortool huff: %s is too large to pack\n", args[1].c_str());
            return 1;
        }
        return Write(args[2], *packed) ? 0 : 1;
    }
    const UnpackResult out = HuffUnpack(*in, kMaxUnpacked);
    if (out.status != UnpackStatus::Unpacked) {
        std::fprintf(stderr, "qortool huff: %s is %s\n", args[1].c_str(),
                     out.status == UnpackStatus::NotPacked ? "not a packed file" : "damaged");
        return 1;
    }
    return Write(args[2], out.data) ? 0 : 1;
}

}  // namespace qortool
