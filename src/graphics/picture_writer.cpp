// Encoding images into picture files.
#include "graphics/picture_writer.h"

#include <algorithm>
#include <map>

#include "base/byte_writer.h"
#include "graphics/picture.h"

namespace qor {

namespace {

// Pixels are read as 0xAARRGGBB: 0x80102030 has alpha 0x80, red 0x10, green 0x20 and blue 0x30.
uint8_t Alpha(uint32_t p) {
    return static_cast<uint8_t>(p >> 24);
}
uint32_t Rgb(uint32_t p) {
    return p & 0xFFFFFF;
}

// Writes 54 bytes, 14 of file header and 40 of bitmap header. The animations pass 0 as dataOffset,
// since each of their frames gets an offset of its own.
std::vector<uint8_t> Header(int kind, int width, int height, uint32_t dataOffset) {
    std::vector<uint8_t> f;
    f.reserve(kPictureHeaderSize);
    ByteWriter w(f);
    w.Text("BM");
    w.U32(0);  // file size, set at the end
    w.U32(0);
    w.U32(dataOffset);
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1);
    // Going through int8_t and uint8_t keeps a negative kind to one byte: -8 is stored as 0x00F8,
    // where a direct cast to 16 bits would give 0xFFF8.
    w.U16(static_cast<uint8_t>(static_cast<int8_t>(kind)));
    w.Zeros(6 * 4);  // the rest of the bitmap header
    return f;
}

EncodeResult Finish(std::vector<uint8_t> f) {
    ByteWriter(f).PatchU32(2, static_cast<uint32_t>(f.size()));
    return {std::move(f), {}};
}

EncodeResult Fail(std::string why) {
    return {{}, std::move(why)};
}

// Returns an empty string for an image that fits. The lower bounds are tested first, so the cast
// to size_t below never sees a negative width.
std::string CheckSize(const RgbaImage& im) {
    if (im.width < 1 || im.height < 1 || im.width > 32767 || im.height > 32767 ||
        int64_t{im.width} * im.height > kMaxPicturePixels ||
        im.pixels.size() != static_cast<size_t>(im.width) * im.height)
        return "the image size cannot be stored (1 to 32767 pixels a side)";
    return {};
}

bool Opaque(const RgbaImage& im) {
    return std::all_of(im.pixels.begin(), im.pixels.end(),
                       [](uint32_t p) { return Alpha(p) == 255; });
}

// Writes the run-length codes both streams share: copied runs (255, n, n bytes), zero runs
// (0, n) and single values with their own code (c, v).
class RunWriter {
  public:
    explicit RunWriter(std::vector<uint8_t>& f) : m_f(f) {}
    // The last run stays pending until here, so the writer must go out of scope before its vector
    // is finished or moved.
    ~RunWriter() { Flush(); }
    // At most one of m_literal and m_zeros is pending at a time: Copy writes out the zeros first,
    // and Zeros the copied bytes, which keeps the output in call order.
    void Copy(uint8_t v) {
        FlushZeros();
        m_literal.push_back(v);
    }
    void Zeros(size_t n) {
        FlushLiteral();
        m_zeros += n;
    }
    // The code must be 1 to 254, since 0 and 255 open the two kinds of run; the callers pass only
    // the alpha of partly transparent pixels.
    void Single(uint8_t code, uint8_t v) {
        Flush();
        m_f.push_back(code);
        m_f.push_back(v);
    }
    void Flush() {
        FlushLiteral();
        FlushZeros();
    }

  private:
    void FlushLiteral() {
        // A run's count is one byte, so 300 pending bytes become 255, 255 and the first 255 bytes,
        // then 255, 45 and the other 45.
        for (size_t i = 0; i < m_literal.size(); i += 255) {
            const size_t n = std::min<size_t>(255, m_literal.size() - i);
            m_f.push_back(255);
            m_f.push_back(static_cast<uint8_t>(n));
            m_f.insert(m_f.end(), m_literal.begin() + i, m_literal.begin() + i + n);
        }
        m_literal.clear();
    }
    void FlushZeros() {
        // 600 zeros become (0, 255), (0, 255), (0, 90). The step subtracts what the body has just
        // written and so leaves m_zeros at 0.
        for (; m_zeros > 0; m_zeros -= std::min<size_t>(m_zeros, 255)) {
            m_f.push_back(0);
            m_f.push_back(static_cast<uint8_t>(std::min<size_t>(m_zeros, 255)));
        }
    }

    std::vector<uint8_t>& m_f;
    std::vector<uint8_t> m_literal;
    size_t m_zeros = 0;
};

// The component stream: opaque pixels as copied runs, transparent ones as zero runs, and each
// partly transparent pixel closed by a one-component code carrying its alpha.
void ComponentStream(const RgbaImage& im, std::vector<uint8_t>& f) {
    RunWriter w(f);
    for (uint32_t p : im.pixels) {
        const uint8_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF, a = Alpha(p);
        // The counts in this stream are of components, not pixels: 86 transparent pixels in a row
        // are 258 zeros, written as (0, 255), (0, 3).
        if (a == 0) {
            w.Zeros(3);
            continue;
        }
        // Blue and green of a partly transparent pixel join the copied run before it, and its red
        // follows with the alpha as code. Alone, 0x80102030 gives 255, 2, 0x30, 0x20, 0x80, 0x10.
        w.Copy(b);
        w.Copy(g);
        if (a == 255)
            w.Copy(r);
        else
            w.Single(a, r);
    }
}

// Palette of at most 256 colours; the colour of index 0 comes first when given.
std::optional<std::map<uint32_t, int>> BuildPalette(const RgbaImage& im, bool visibleOnly,
                                                    std::vector<uint8_t>& f) {
    std::map<uint32_t, int> index;
    std::vector<uint32_t> order;
    for (uint32_t p : im.pixels) {
        // Invisible pixels neither use up palette entries nor enter the map, so the caller must
        // not look their colour up.
        if (visibleOnly && Alpha(p) == 0) continue;
        if (index.emplace(Rgb(p), static_cast<int>(order.size())).second) order.push_back(Rgb(p));
        // The 257th colour ends the search before anything is written to f, so the indices in a
        // returned map all fit a byte.
        if (order.size() > 256) return std::nullopt;
    }
    ByteWriter w(f);
    // Unused entries are filled with 0 so that the table takes 256 * 4 = 1024 bytes, the amount
    // the callers add to the data offset.
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < static_cast<int>(order.size()) ? order[i] : 0;
        w.U32(c);  // B, G, R, 0 in memory
    }
    return index;
}

}  // namespace

EncodeResult EncodePicture(int kind, const RgbaImage& im) {
    if (std::string e = CheckSize(im); !e.empty()) return Fail(e);
    switch (kind) {
        case kKindColour: {
            if (!Opaque(im)) return Fail("kind 24 holds no transparency (use 32 or -8)");
            std::vector<uint8_t> f = Header(kind, im.width, im.height, kPictureHeaderSize);
            for (int y = im.height - 1; y >= 0; --y)
                for (int x = 0; x < im.width; ++x) {
                    const uint32_t p = im.At(x, y);
                    f.push_back(p & 0xFF), f.push_back((p >> 8) & 0xFF),
                        f.push_back((p >> 16) & 0xFF);
                }
            return Finish(std::move(f));
        }
        case kKindIndexed: {
            if (!Opaque(im)) return Fail("kind 8 holds no transparency (use -8)");
            std::vector<uint8_t> f = Header(kind, im.width, im.height, kPictureHeaderSize + 1024);
            auto index = BuildPalette(im, false, f);
            if (!index) return Fail("kind 8 holds at most 256 colours");
            for (int y = im.height - 1; y >= 0; --y)
                for (int x = 0; x < im.width; ++x)
                    f.push_back(static_cast<uint8_t>(index->at(Rgb(im.At(x, y)))));
            return Finish(std::move(f));
        }
        case kKindRunLength: {
            std::vector<uint8_t> f = Header(kind, im.width, im.height, kPictureHeaderSize);
            // The stream follows im.pixels from its start, without the last-to-first row loop of
            // kinds 24 and 8.
            ComponentStream(im, f);
            return Finish(std::move(f));
        }
        case kKindIndexedRunLength: {
            std::vector<uint8_t> f = Header(kind, im.width, im.height, kPictureHeaderSize + 1024);
            auto index = BuildPalette(im, true, f);
            if (!index) return Fail("kind -8 holds at most 256 colours");
            {
                // The inner block ends w, which flushes the last run, before Finish measures and
                // moves f. Each pixel is one value here: opaque index 5, two transparent pixels,
                // then index 7 with alpha 128 give 255, 1, 5, 0, 2, 128, 7.
                RunWriter w(f);
                for (uint32_t p : im.pixels) {
                    const uint8_t a = Alpha(p);
                    // at() would throw for a transparent pixel whose colour BuildPalette skipped.
                    // The 0 used instead is not written, as Zeros takes only a count.
                    const uint8_t i = a ? static_cast<uint8_t>(index->at(Rgb(p))) : 0;
                    if (a == 0)
                        w.Zeros(1);
                    else if (a == 255)
                        w.Copy(i);
                    else
                        w.Single(a, i);
                }
            }
            return Finish(std::move(f));
        }
        default:
            return Fail("the kind must be one of 8, 24, 32 and -8");
    }
}

EncodeResult EncodeMask(const RgbaImage& im) {
    if (std::string e = CheckSize(im); !e.empty()) return Fail(e);
    std::vector<uint8_t> f = Header(kKindIndexed, im.width, im.height, kPictureHeaderSize + 1024);
    ByteWriter w(f);
    for (uint32_t i = 0; i < 256; ++i) w.U32(i | (i << 8) | (i << 16));
    for (int y = im.height - 1; y >= 0; --y)
        for (int x = 0; x < im.width; ++x) {
            const uint32_t p = im.At(x, y);
            const uint8_t r = (p >> 16) & 0xFF;
            // Alpha is neither tested nor stored. 0xFF808081 fails because its blue, 0x81, differs
            // from its red, 0x80.
            if ((p & 0xFF) != r || ((p >> 8) & 0xFF) != r) return Fail("a mask must be grey");
            f.push_back(r);
        }
    return Finish(std::move(f));
}

namespace {

// The limits come from the 16-bit fields AnimationHeader writes. A sequence without steps passes
// here; EncodeCellAnimation alone asks for a step in the first one.
std::string CheckSequences(const std::vector<AnimationSequence>& seqs, size_t frames) {
    if (seqs.empty() || seqs.size() > 65535) return "an animation needs 1 to 65535 sequences";
    for (const AnimationSequence& s : seqs) {
        if (s.frames.size() > 65535) return "a sequence has at most 65535 steps";
        for (int fr : s.frames)
            if (fr < 0 || static_cast<size_t>(fr) >= frames)
                return "a sequence names a missing frame";
    }
    return {};
}

// The animation header after the bitmap header, the frame offsets (filled later) and the block.
size_t AnimationHeader(std::vector<uint8_t>& f, size_t frames,
                       const std::vector<AnimationSequence>& seqs) {
    // The block is built apart because its byte size is written before it. Each sequence takes 4
    // bytes and 2 more per step, so one of 3 steps takes 10.
    std::vector<uint8_t> block;
    ByteWriter b(block);
    for (const AnimationSequence& s : seqs) {
        b.U8(0);
        b.U8(static_cast<uint8_t>(s.repeatType));
        b.U16(static_cast<uint16_t>(s.frames.size()));
        for (int fr : s.frames) b.U16(static_cast<uint16_t>(fr));
    }
    ByteWriter w(f);
    w.U16(0);
    w.U16(static_cast<uint16_t>(seqs.size()));
    w.U16(static_cast<uint16_t>(frames));
    w.U16(0);
    w.U32(static_cast<uint32_t>(block.size()));
    // The start of the frames' 4-byte slots. They are zeros for now; the caller patches slot k, at
    // offsets + 4 * k, when it reaches frame k.
    const size_t offsets = w.Size();
    w.Zeros(4 * frames);
    w.Bytes(block);
    return offsets;
}

}  // namespace

EncodeResult EncodeAnimation(int kind, const std::vector<RgbaImage>& frames,
                             const std::vector<AnimationSequence>& seqs) {
    if (kind != kKindAnimStacked && kind != kKindAnimRunLength)
        return Fail("the stacked animations are kinds 1 and 3");
    if (frames.empty() || frames.size() > 65535)
        return Fail("an animation needs 1 to 65535 frames");
    for (const RgbaImage& im : frames) {
        if (std::string e = CheckSize(im); !e.empty()) return Fail(e);
        if (im.width != frames[0].width || im.height != frames[0].height)
            return Fail("every frame must have the first frame's size");
    }
    // Multiplied in 64 bits, because the frame count on top of the pixel count can pass the range
    // of a 32-bit int.
    if (int64_t{frames[0].width} * frames[0].height * static_cast<int64_t>(frames.size()) >
        kMaxPicturePixels)
        return Fail("the frames are too large together");
    if (std::string e = CheckSequences(seqs, frames.size()); !e.empty()) return Fail(e);
    if (kind == kKindAnimStacked && !Opaque(frames[0]))
        return Fail("frame 0 of kind 1 holds no transparency (use kind 3)");
    std::vector<uint8_t> f = Header(kind, frames[0].width, frames[0].height, 0);
    const size_t offsets = AnimationHeader(f, frames.size(), seqs);
    ByteWriter w(f);
    for (size_t k = 0; k < frames.size(); ++k) {
        w.PatchU32(offsets + 4 * k, static_cast<uint32_t>(w.Size()));
        // Kind 1 stores frame 0 as plain B, G, R bytes, which leave no place for alpha; the later
        // frames are streams and may have any.
        if (kind == kKindAnimStacked && k == 0) {
            for (uint32_t p : frames[0].pixels)
                f.push_back(p & 0xFF), f.push_back((p >> 8) & 0xFF), f.push_back((p >> 16) & 0xFF);
        } else {
            ComponentStream(frames[k], f);
        }
    }
    return Finish(std::move(f));
}

EncodeResult EncodeCellAnimation(int width, int height, const std::vector<CellFrame>& frames,
                                 const std::vector<AnimationSequence>& seqs) {
    if (frames.empty() || frames.size() > 65535)
        return Fail("an animation needs 1 to 65535 frames");
    int64_t total = 0;
    for (const CellFrame& c : frames) {
        if (std::string e = CheckSize(c.image); !e.empty()) return Fail(e);
        if (c.group < 0 || c.group > 255) return Fail("a cell group is 0 to 255");
        total += int64_t{c.image.width} * c.image.height;
    }
    if (total > kMaxPicturePixels) return Fail("the frames are too large together");
    if (std::string e = CheckSequences(seqs, frames.size()); !e.empty()) return Fail(e);
    // Reading seqs[0] relies on CheckSequences having refused an empty list just above.
    if (seqs[0].frames.empty()) return Fail("the first sequence needs a step");
    std::vector<uint8_t> f = Header(kKindAnimCells, width, height, 0);
    const size_t offsets = AnimationHeader(f, frames.size(), seqs);
    ByteWriter w(f);
    for (size_t k = 0; k < frames.size(); ++k) {
        const CellFrame& c = frames[k];
        w.PatchU32(offsets + 4 * k, static_cast<uint32_t>(w.Size()));
        // Cell frames differ in place and size, so each opens with its own 17 bytes, four 32-bit
        // values and the group byte, and its component stream follows at once.
        w.I32(c.x);
        w.I32(c.y);
        w.I32(c.image.width);
        w.I32(c.image.height);
        w.U8(static_cast<uint8_t>(c.group));
        ComponentStream(c.image, f);
    }
    return Finish(std::move(f));
}

}  // namespace qor
