// qortool img: encode PNG images into the engine's picture files (every kind, animations, masks,
// packed or plain) and decode any picture file back into a PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "graphics/picture_loader.h"
#include "graphics/picture_writer.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "qortool/commands.h"
#include "qortool/huff_packer.h"
#include "qortool/huff_unpack.h"

namespace qortool {

namespace {

// Turns PNG files into picture files and back, with one path for each direction. Encoding sorts
// the arguments into options and file names, picks an encoder by kind, packs the finished bytes if
// asked and writes the output only after every earlier step has succeeded. Decoding tries the
// bytes as a plain picture first and as a packed one second, then writes a PNG. Failures travel
// back as exit codes, 2 for wrong usage and 1 for everything else. This limit of 1073741824 bytes
// bounds both the input read for decoding and its unpacked size.
constexpr size_t kMaxInput = size_t(1) << 30;

int Usage() {
    std::fprintf(stderr,
                 "usage: qortool img encode --kind K [--pack] IN.png OUT      (K: 8 24 32 -8)\n"
                 "       qortool img encode --mask [--pack] IN.png OUT.msk     (grey levels)\n"
                 "       qortool img encode --kind 1|3 [--seq S]... [--pack] FRAME.png... OUT\n"
                 "       qortool img encode --kind 2 --size WxH [--seq S]... [--pack]\n"
                 "                          X,Y,GROUP:FRAME.png... OUT\n"
                 "       qortool img decode IN OUT.png\n"
                 "A sequence S is frame numbers separated by commas, with \"once:\" in front for\n"
                 "one that plays once; without --seq one repeating sequence shows every frame.\n");
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "qortool img: %s\n", why.c_str());
    return 1;
}

// Accepts a whole string holding one decimal number from -1000000 to 1000000, and leaves v alone
// otherwise. The empty string needs its own test, because strtol would give 0 with nothing left
// over. "12a" fails because parsing stops at the "a", and a number too long for a long is clamped
// by strtol to a value outside the range.
bool ParseInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (*end || n < -1000000 || n > 1000000) return false;
    v = static_cast<int>(n);
    return true;
}

// "once:0,1,2" gives repeat type 2 and the frames 0, 1 and 2; without the prefix the repeat type
// keeps its default. One bad element rejects the whole sequence.
std::optional<qor::AnimationSequence> ParseSequence(std::string s) {
    qor::AnimationSequence seq;
    if (s.rfind("once:", 0) == 0) {
        seq.repeatType = 2;
        s = s.substr(5);
    }
    size_t start = 0;
    // The equality matters for a trailing comma: in "0," the second pass starts at 2, the string's
    // length, and the empty element there is refused rather than dropped.
    while (start <= s.size()) {
        const size_t comma = s.find(',', start);
        int frame;
        if (!ParseInt(s.substr(start, comma - start), frame)) return std::nullopt;
        seq.frames.push_back(frame);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return seq;
}

std::optional<qor::RgbaImage> LoadPng(const std::string& path) {
    auto png = qor::platform::ReadPng(path);
    if (!png) return std::nullopt;
    return qor::RgbaImage{png->width, png->height, std::move(png->pixels)};
}

// Options may stand anywhere between the file names, and the last file name is the output. A later
// --kind or --size replaces an earlier one, while each --seq adds a sequence.
int Encode(const std::vector<std::string>& args) {
    std::optional<int> kind;
    bool pack = false, mask = false;
    std::string size;
    std::vector<qor::AnimationSequence> seqs;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value fails the index test, falls through to the "--" branch
        // below and ends in the usage text. Taking the value here also lets -8 be a kind.
        if (a == "--kind" && i + 1 < args.size()) {
            int k;
            if (!ParseInt(args[++i], k)) return Usage();
            kind = k;
        } else if (a == "--seq" && i + 1 < args.size()) {
            auto s = ParseSequence(args[++i]);
            if (!s) return Fail("bad sequence " + args[i]);
            seqs.push_back(*s);
        } else if (a == "--size" && i + 1 < args.size()) {
            size = args[++i];
        } else if (a == "--pack") {
            pack = true;
        } else if (a == "--mask") {
            mask = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    // Two names are the least that work, one input and the output. A mask needs no kind, and the
    // only one it tolerates is 8.
    if (files.size() < 2 || (!kind && !mask) || (mask && kind && *kind != 8)) return Usage();
    const std::string out = files.back();
    files.pop_back();
    // The player unpacks whatever it reads under a ".dat" name. The options, not the name, decide
    // the form written, so a plain ".dat" is refused rather than packed unasked.
    if (!pack && qor::PictureFilePacking(std::filesystem::path(out).filename().string()) ==
                     qor::Packing::Packed)
        return Fail(
            out +
            ": the player reads a .dat picture as packed; add --pack, or name it .abm or .bmp");

    qor::EncodeResult result;
    // The mask test has to come first: with --mask alone the kind is empty and must not be read.
    // Past this branch mask is false, so the check above guarantees a kind.
    if (mask || *kind == 8 || *kind == 24 || *kind == 32 || *kind == -8) {
        if (files.size() != 1) return Usage();
        auto im = LoadPng(files[0]);
        if (!im) return Fail("cannot read the PNG " + files[0]);
        result = mask ? qor::EncodeMask(*im) : qor::EncodePicture(*kind, *im);
    } else if (*kind == 1 || *kind == 3) {
        std::vector<qor::RgbaImage> frames;
        for (const std::string& f : files) {
            auto im = LoadPng(f);
            if (!im) return Fail("cannot read the PNG " + f);
            frames.push_back(std::move(*im));
        }
        // Three frames without --seq give the single sequence 0, 1, 2 in command-line order.
        if (seqs.empty()) {
            seqs.push_back({});
            for (size_t k = 0; k < frames.size(); ++k)
                seqs[0].frames.push_back(static_cast<int>(k));
        }
        result = qor::EncodeAnimation(*kind, frames, seqs);
    } else if (*kind == 2) {
        int w = 0, h = 0;
        // For "640x480" the parts are 640 and 480. A missing --size leaves the string empty, so no
        // "x" is found and the usage text appears.
        const size_t x = size.find('x');
        if (x == std::string::npos || !ParseInt(size.substr(0, x), w) ||
            !ParseInt(size.substr(x + 1), h))
            return Usage();
        std::vector<qor::CellFrame> frames;
        for (const std::string& f : files) {
            // The first colon ends the numbers, so the file name after it may hold colons of its
            // own.
            const size_t colon = f.find(':');
            qor::CellFrame c;
            int vals[3];
            size_t start = 0;
            bool ok = colon != std::string::npos;
            // In "10,-4,0:a.png" the separators are at 2, 5 and 7, giving 10, -4 and 0. The third
            // number ends at the colon instead of a comma.
            for (int k = 0; ok && k < 3; ++k) {
                const size_t end = k < 2 ? f.find(',', start) : colon;
                // A comma beyond the colon belongs to the file name: in "10:a,b.png" the comma at
                // 4 lies past the colon at 2, so the argument is refused.
                ok = end != std::string::npos && end <= colon &&
                     ParseInt(f.substr(start, end - start), vals[k]);
                start = end + 1;
            }
            if (!ok) return Fail("a cell frame is X,Y,GROUP:FILE.png, not " + f);
            auto im = LoadPng(f.substr(colon + 1));
            if (!im) return Fail("cannot read the PNG " + f.substr(colon + 1));
            c.x = vals[0], c.y = vals[1], c.group = vals[2], c.image = std::move(*im);
            frames.push_back(std::move(c));
        }
        // The default here holds just the number 0, however many cell frames were given, where
        // kinds 1 and 3 list one number per frame.
        if (seqs.empty()) seqs.push_back({0, {0}});
        result = qor::EncodeCellAnimation(w, h, frames, seqs);
    } else {
        return Fail("the kind must be one of 8, 24, 32, -8, 1, 2 and 3");
    }
    if (!result.ok()) return Fail(result.error);
    std::vector<uint8_t> bytes = std::move(result.file);
    // Packing wraps the complete encoded file, header included, which is why decoding has to
    // unpack before it can read a header.
    if (pack) {
        auto packed = HuffPack(bytes);
        if (!packed) return Fail("the picture is too large to pack");
        bytes = std::move(*packed);
    }
    if (!qor::platform::WriteFileAtomic(out, bytes)) return Fail("cannot write " + out);
    return 0;
}

int Decode(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    auto in = qor::platform::ReadWholeFile(args[0], kMaxInput);
    if (!in) return Fail("cannot read " + args[0]);
    // Packed bytes can happen to parse as a picture header, so a successful decode counts only
    // when the kind is also one of these.
    auto known = [](const qor::Picture& p) {
        return p.IsIndexed() || p.IsAnimation() || p.kind == qor::kKindColour ||
               p.kind == qor::kKindRunLength;
    };
    qor::Picture pic;
    bool decoded = qor::DecodePicture(*in, pic) == qor::DecodeStatus::Ok && known(pic);
    // A packed file does not start with a picture header; try unpacking it.
    if (!decoded) {
        const UnpackResult plain = HuffUnpack(*in, kMaxInput);
        qor::Picture unpacked;
        if (plain.status == UnpackStatus::Unpacked &&
            qor::DecodePicture(plain.data, unpacked) == qor::DecodeStatus::Ok && known(unpacked)) {
            pic = std::move(unpacked);
            decoded = true;
        }
    }
    if (!decoded) return Fail(args[0] + " is not a picture file or is damaged");
    const qor::RgbaImage im = qor::ToImage(pic);
    // A picture can decode well and still have no pixels to show, which is reported by kind
    // instead of writing an empty PNG.
    if (im.pixels.empty())
        return Fail(args[0] + " is of kind " + std::to_string(pic.kind) +
                    ", which holds no picture");
    if (!qor::platform::WritePng(args[1], im.pixels.data(), im.width, im.height, im.width, true))
        return Fail("cannot write " + args[1]);
    return 0;
}

}  // namespace

int RunImg(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "encode") return Encode(rest);
    if (args[0] == "decode") return Decode(rest);
    return Usage();
}

}  // namespace qortool
