// Decoding the picture kinds into picture fields, and the mono conversion.
#include "graphics/picture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/byte_reader.h"
#include "graphics/blit.h"

namespace qor {

namespace {

// Turns a picture file held in memory into the pixel, palette and animation fields of a Picture,
// and then recolours or exports them. DecodePicture reads the header, picks a decoder by kind and
// lets it fill a local Picture, which replaces the caller's only after success. Sizes from the
// file pass ValidSize before pixel memory is allocated, and file bytes are reached through
// ByteReader or Region. For animations the sequence records are parsed first, because building the
// cell groups follows their steps. ToImage, ApplyMono and DecodeRunLengthPicture then rely on the
// plane layout each decoder leaves behind.
constexpr int kMaskWidth = 800, kMaskHeight = 600;
// The palette follows the 54-byte header directly: 256 entries of 4 bytes.
constexpr size_t kPaletteOffset = 54, kPaletteSize = 1024;
constexpr int kMaxSide = 32767;  // the picture fields are 16-bit

using File = std::span<const uint8_t>;

// A reader of the file from `offset` on (failed when the offset lies past the end).
ByteReader ReaderAt(File f, size_t offset) {
    ByteReader r(f);
    r.Seek(offset);
    return r;
}

// The bytes [offset, offset + n) of the file, or nothing when they do not all lie inside it.
std::optional<File> Region(File f, size_t offset, size_t n) {
    ByteReader r = ReaderAt(f, offset);
    const File bytes = r.Bytes(n);
    if (!r.Ok()) return std::nullopt;
    return bytes;
}

// Values exactly as read; judging the size is left to the decoder of each kind.
struct Header {
    uint32_t dataOffset = 0;
    int32_t width = 0, height = 0;  // height as stored, with its sign
    int8_t kind = 0;
};

// The fields sit where a BMP header has them: data offset at byte 10, width at 18, height at 22,
// low byte of the bit count at 28. That byte is taken as signed, so 0xF8 becomes kind -8. All 54
// bytes must be present even though reading stops earlier.
bool ReadHeader(File f, Header& h) {
    const auto bytes = Region(f, 0, kPictureHeaderSize);
    if (!bytes) return false;
    ByteReader r(*bytes);
    r.Skip(10);
    h.dataOffset = r.U32();
    r.Skip(4);
    h.width = r.I32();
    h.height = r.I32();
    r.Skip(2);
    h.kind = static_cast<int8_t>(r.U8());
    return true;
}

// The product is evaluated only after both sides have passed their limit, so with the 16-bit frame
// counts used here it cannot overflow 64 bits.
bool ValidSize(int64_t w, int64_t h, int64_t frames = 1) {
    return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && frames >= 1 &&
           w * h * frames <= kMaxPicturePixels;
}

// Widens before negating, because the lowest 32-bit value has no positive counterpart in 32 bits;
// it becomes 2147483648, which ValidSize then refuses.
int64_t AbsHeight(int32_t h) {
    return h < 0 ? -int64_t{h} : int64_t{h};
}

// The component stream: B, G, R of each pixel in turn; a pixel's alpha comes with the code that
// writes its third component. A run reaching past the picture is cut at its end; data ending
// before the picture is full are an error.
bool DecodeComponents(ByteReader in, uint8_t* dst, size_t pixels) {
    const size_t total = pixels * 3;
    size_t k = 0;
    // k counts components, not pixels: k = 7 is channel 1 of pixel 2, byte 9 of dst. A run may
    // therefore start or stop in the middle of a pixel, and the alpha of whichever code reaches
    // channel 2 counts for the whole pixel.
    auto put = [&](uint8_t v, uint8_t alpha) {
        uint8_t* p = dst + (k / 3) * 4;
        const size_t ch = k % 3;
        p[ch] = v;
        if (ch == 2) p[3] = alpha;
        ++k;
    };
    // Each code is a pair (c, n). With c = 0, n components are zero; with c = 255, n literal
    // components follow; any other c is the alpha for the single component n. So 255 3 10 20 30 is
    // one opaque pixel, and 0 6 is two transparent ones. A run of length 0 advances nothing but
    // still uses up input, so the loop ends with the data at the latest.
    while (k < total) {
        const uint8_t c = in.U8(), n = in.U8();
        if (!in.Ok()) return false;
        if (c == 0) {
            for (int i = 0; i < n && k < total; ++i) put(0, 0);
        } else if (c == 255) {
            // A run cut at the picture's end is the last code: the bytes past the cut need not be
            // there.
            const File run = in.Bytes(std::min<size_t>(n, total - k));
            if (!in.Ok()) return false;
            for (uint8_t v : run) put(v, 255);
        } else {
            put(n, c);
        }
    }
    return true;
}

// The index stream of kind -8: index and alpha planes of `pixels` bytes each.
bool DecodeIndices(ByteReader in, uint8_t* index, uint8_t* alpha, size_t pixels) {
    // The codes are those of DecodeComponents, but k counts whole pixels here: 128 9 stores index
    // 9 with alpha 128, and 0 6 clears six pixels instead of two.
    size_t k = 0;
    while (k < pixels) {
        const uint8_t c = in.U8(), n = in.U8();
        if (!in.Ok()) return false;
        if (c == 0) {
            for (int i = 0; i < n && k < pixels; ++i, ++k) index[k] = 0, alpha[k] = 0;
        } else if (c == 255) {
            const File run = in.Bytes(std::min<size_t>(n, pixels - k));
            if (!in.Ok()) return false;
            for (uint8_t v : run) index[k] = v, alpha[k] = 255, ++k;
        } else {
            index[k] = n, alpha[k] = c;
            ++k;
        }
    }
    return true;
}

// Rows of 3-byte colours (kind 24) or palette indices (kind 8 expanded) into 32-bit pixels,
// flipped when the stored height is positive.
void ColourRows(const uint8_t* src, bool indexed, const uint8_t* palette, int w, int h,
                bool bottomUp, uint8_t* dst) {
    // Rows are packed without the padding to four bytes that BMP rows have: a 24-bit row 5 pixels
    // wide takes 15 bytes, not 16.
    const size_t srcRow = static_cast<size_t>(w) * (indexed ? 1 : 3);
    for (int y = 0; y < h; ++y) {
        // For h = 3 stored bottom row first, output row 0 comes from source row 2.
        const uint8_t* s = src + srcRow * (bottomUp ? h - 1 - y : y);
        uint8_t* d = dst + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, d += 4) {
            // Palette entries are 4 bytes apart, but only their first three are used; the alpha is
            // set to 255. The palette may be null when the source is not indexed.
            const uint8_t* c = indexed ? palette + s[x] * 4 : s + x * 3;
            d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 255;
        }
    }
}

bool DecodeIndexed(File f, const Header& h, const DecodeOptions& o, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht)) return false;
    const auto palette = Region(f, kPaletteOffset, kPaletteSize);
    const auto data = Region(f, h.dataOffset, static_cast<size_t>(w * ht));
    // Both regions must lie inside the file before either is read. The data need w * ht bytes, one
    // index per pixel.
    if (!palette || !data) return false;
    const uint8_t* rows = data->data();
    const bool bottomUp = h.height > 0;
    std::memcpy(p.palette.data(), palette->data(), kPaletteSize);
    // A mask wins over expand8: with both set, the picture stays indexed.
    if (o.expand8 && !o.mask) {
        p.kind = kKindColour;
        p.width = static_cast<int16_t>(w);
        p.height = static_cast<int16_t>(ht);
        p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
        ColourRows(rows, true, p.palette.data(), w, ht, bottomUp, p.pixels.data());
        return true;
    }
    p.kind = kKindIndexed;
    const int outW = o.mask ? kMaskWidth : static_cast<int>(w);
    const int outH = o.mask ? kMaskHeight : static_cast<int>(ht);
    p.width = static_cast<int16_t>(outW);
    p.height = static_cast<int16_t>(outH);
    // Two planes are allocated although kind 8 carries no alpha. The second stays zero, so readers
    // of this kind must take the pixels as opaque, as ToImage does.
    p.pixels.assign(static_cast<size_t>(outW) * outH * 2, 0);
    uint8_t* index = p.pixels.data();
    if (o.mask && !bottomUp) return true;  // a mask stored top row first stays cleared
    // Without scaling the source width equals outW, so whole rows can be copied.
    if (!o.mask || (w == kMaskWidth && ht == kMaskHeight)) {
        for (int y = 0; y < outH; ++y)
            std::memcpy(index + static_cast<size_t>(y) * outW,
                        rows + static_cast<size_t>(w) * (bottomUp ? ht - 1 - y : y), outW);
        return true;
    }
    // The tables give the source column for each mask column and the source row for each mask row,
    // worked out once instead of per pixel. Only masks stored bottom row first get this far, so
    // the row flip below needs no test.
    const std::vector<int> cols = ScaleTable(kMaskWidth, static_cast<int>(w));
    const std::vector<int> lines = ScaleTable(kMaskHeight, static_cast<int>(ht));
    for (int y = 0; y < kMaskHeight; ++y) {
        const uint8_t* s = rows + static_cast<size_t>(w) * (ht - 1 - lines[y]);
        uint8_t* d = index + static_cast<size_t>(y) * kMaskWidth;
        for (int x = 0; x < kMaskWidth; ++x) d[x] = s[cols[x]];
    }
    return true;
}

bool DecodeColour(File f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht)) return false;
    const auto data = Region(f, h.dataOffset, static_cast<size_t>(w * ht * 3));
    if (!data) return false;
    p.kind = kKindColour;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
    // The palette is null because the source holds colours; the sign of the stored height decides
    // the flip.
    ColourRows(data->data(), false, nullptr, w, ht, h.height > 0, p.pixels.data());
    return true;
}

// Only the magnitude of the stored height counts here: rows are taken top first whatever its sign.
// A stream that breaks off leaves p partly filled, which is harmless to the caller's picture
// because DecodePicture then drops p.
bool DecodeRunLength(File f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht)) return false;
    p.kind = kKindRunLength;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
    return DecodeComponents(ReaderAt(f, h.dataOffset), p.pixels.data(),
                            static_cast<size_t>(w * ht));
}

bool DecodeIndexedRunLength(File f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht)) return false;
    const auto palette = Region(f, kPaletteOffset, kPaletteSize);
    if (!palette) return false;
    p.kind = kKindIndexedRunLength;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    std::memcpy(p.palette.data(), palette->data(), kPaletteSize);
    const size_t n = static_cast<size_t>(w * ht);
    // One allocation holds both planes: indices in bytes 0 to n - 1, alphas from byte n on.
    // ToImage and DecodeRunLengthPicture find the alpha by the same offset.
    p.pixels.assign(n * 2, 0);
    return DecodeIndices(ReaderAt(f, h.dataOffset), p.pixels.data(), p.pixels.data() + n, n);
}

// The sequence block: records of (unused, repeat type, steps n, n frame numbers). Every record
// must lie inside the block and name existing frames.
bool ReadSequences(File block, int count, int frames, Picture& p) {
    // The block is kept whole because StepFrame reads frame numbers from it later; the sequences
    // vector holds only counts and playing state.
    p.sequenceBlock.assign(block.begin(), block.end());
    p.sequences.clear();
    ByteReader r(block);
    for (int i = 0; i < count; ++i) {
        // A record takes 4 + 2n bytes, so one with 3 steps takes 10. Checking each frame number
        // here lets later code use StepFrame's result as an index into the frames.
        r.Skip(1);
        const int repeatType = r.U8();
        const int steps = r.U16();
        for (int s = 0; s < steps; ++s)
            if (r.U16() >= frames) return false;
        if (!r.Ok()) return false;
        // The playing position starts at step 0.
        p.sequences.push_back({steps, 0, repeatType == 2 ? 0 : 1});
    }
    return true;
}

// Cell groups: one picture per group after the first, made from the group's first frame, and
// each such group's rectangle cleared in the frames the first sequence shows, so the cells are
// drawn over a hole rather than twice (sequence 3 keeps its area, as the engine always did).
void BuildCellGroups(Picture& p) {
    const int frames = p.frameCount;
    // DecodeAnimation numbers groups from 0 in frame order without gaps, so the last frame has the
    // highest number and each group has a first frame.
    const int groups = frames ? p.cells[frames - 1].group + 1 : 0;
    std::vector<int> firstFrame(groups, -1);
    for (int i = 0; i < frames; ++i)
        if (firstFrame[p.cells[i].group] < 0) firstFrame[p.cells[i].group] = i;
    // The copies must be made before the clearing below, or a group's picture could lose its own
    // pixels. Group g ends up at cells[frames + g - 1]: three frames in groups 0, 0, 1 give
    // cells[3] as a copy of cells[2].
    for (int g = 1; g < groups; ++g) p.cells.push_back(p.cells[firstFrame[g]]);
    // The sequence number doubles as the group number, hence both limits. Sequence 0 supplies the
    // base frames and is not cleared for itself.
    for (int s = 1; s < p.sequenceCount && s < groups; ++s) {
        if (s == 3) continue;
        const CellPicture& area = p.cells[firstFrame[s]];
        for (int step = 0; step < p.sequences[0].steps; ++step) {
            CellPicture& base = p.cells[p.StepFrame(0, step)];
            // The hole is the overlap of two rectangles in shared coordinates. An area at x 10, 20
            // wide, over a base at x 15, 30 wide, gives x0 = 15 and x1 = 30: 15 pixels, or 60
            // bytes, from the base's column 0. Without a vertical overlap the row loop does not
            // run.
            const int x0 = std::max(area.x, base.x),
                      x1 = std::min(area.x + area.width, base.x + base.width);
            const int y0 = std::max(area.y, base.y),
                      y1 = std::min(area.y + area.height, base.y + base.height);
            for (int y = y0; y < y1; ++y)
                std::memset(base.pixels.data() +
                                (static_cast<size_t>(y - base.y) * base.width + (x0 - base.x)) * 4,
                            0, std::max(0, x1 - x0) * 4u);
        }
    }
}

// The animation header follows the picture header: sequence and frame counts and the sequence
// block's size (12 bytes), then the frame offsets and the sequence block.
bool DecodeAnimation(File f, const Header& h, Picture& p) {
    ByteReader r = ReaderAt(f, kPictureHeaderSize);
    r.Skip(2);
    const int seqCount = r.U16();
    const int frames = r.U16();
    r.Skip(2);
    const size_t blockSize = r.U32();
    // Taking the offset table as its own reader moves r past it, so the sequence block is read
    // next, while the offsets can be drawn one per frame below.
    ByteReader offsets(r.Bytes(4 * static_cast<size_t>(frames)));
    const File block = r.Bytes(blockSize);
    // One test covers the counts, the offset table and the block, and has to come before any of
    // them is used.
    if (frames < 1 || !r.Ok()) return false;
    const int64_t w = h.width, ht = AbsHeight(h.height);
    p.kind = h.kind;
    p.frameCount = frames;
    p.sequenceCount = seqCount;
    if (!ReadSequences(block, seqCount, frames, p)) return false;
    if (h.kind == kKindAnimCells) {
        // Summed over the frames, so that many frames of acceptable size cannot together exceed
        // the pixel limit.
        int64_t total = 0;
        int group = 0, lastByte = -1;
        for (int k = 0; k < frames; ++k) {
            ByteReader in = ReaderAt(f, offsets.U32());
            CellPicture c;
            // Each frame starts with a 17-byte header: four 32-bit numbers and the group byte. The
            // component stream follows at once, so the same reader is passed on to decode it.
            c.x = in.I32(), c.y = in.I32(), c.width = in.I32(), c.height = in.I32();
            const int groupByte = in.U8();
            if (!in.Ok()) return false;
            // Rectangles lie within the 16-bit range the scene positions pictures in.
            if (!ValidSize(c.width, c.height) || c.x < -kMaxSide || c.x > kMaxSide ||
                c.y < -kMaxSide || c.y > kMaxSide ||
                (total += int64_t{c.width} * c.height) > kMaxPicturePixels)
                return false;
            // Only a change from the previous frame's byte counts, not its value: bytes 5, 5, 9, 5
            // give groups 0, 0, 1, 2.
            if (lastByte >= 0 && groupByte != lastByte) ++group;
            lastByte = groupByte;
            c.group = group;
            c.pixels.assign(static_cast<size_t>(c.width) * c.height * 4, 0);
            if (!DecodeComponents(in, c.pixels.data(), static_cast<size_t>(c.width) * c.height))
                return false;
            p.cells.push_back(std::move(c));
        }
        // The object's size is that of the first frame's rectangle, the base picture.
        p.width = static_cast<int16_t>(std::clamp<int64_t>(w, 0, kMaxSide));
        // The header's size has not been through ValidSize on this path, so it is clamped to
        // 0..32767 before the narrowing cast.
        p.height = static_cast<int16_t>(std::clamp<int64_t>(ht, 0, kMaxSide));
        // BuildCellGroups reads sequence 0 unconditionally, so it has to exist first.
        if (p.sequenceCount < 1 || p.sequences[0].steps < 1) return false;
        BuildCellGroups(p);
        return true;
    }
    // The frame count enters the check because all frames share one strip of pixels.
    if (!ValidSize(w, ht, frames)) return false;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    const size_t framePixels = static_cast<size_t>(w * ht);
    p.pixels.assign(framePixels * 4 * frames, 0);
    for (int k = 0; k < frames; ++k) {
        const size_t at = offsets.U32();
        uint8_t* dst = p.pixels.data() + framePixels * 4 * k;
        // The first frame of the stacked kind is plain B, G, R rows, top row first and fully
        // opaque. Its later frames, and all frames of the run-length animation, are component
        // streams.
        if (h.kind == kKindAnimStacked && k == 0) {
            const auto rows = Region(f, at, framePixels * 3);
            if (!rows) return false;
            ColourRows(rows->data(), false, nullptr, w, ht, false, dst);
        } else if (!DecodeComponents(ReaderAt(f, at), dst, framePixels)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Records vary in length, so the walk starts at the first one every time. A negative or too large
// number matches no record and gives nothing.
std::optional<ByteReader> Picture::Sequence(int sequence, int& repeatType, int& steps) const {
    ByteReader r(sequenceBlock);
    for (int i = 0; i < sequenceCount; ++i) {
        r.Skip(1);
        const int type = r.U8();
        const int n = r.U16();
        if (!r.Ok()) return std::nullopt;
        if (i == sequence) {
            // Both outputs are set before the steps are checked, so they may have changed even
            // when nothing is returned.
            repeatType = type;
            steps = n;
            if (r.Remaining() / 2 < size_t(n)) return std::nullopt;
            return r;
        }
        r.Skip(2 * static_cast<size_t>(n));
    }
    return std::nullopt;
}

bool Picture::SequenceRecord(int sequence, int& repeatType, int& steps) const {
    return Sequence(sequence, repeatType, steps).has_value();
}

int Picture::StepFrame(int sequence, int step) const {
    int repeatType = 0, steps = 0;
    std::optional<ByteReader> r = Sequence(sequence, repeatType, steps);
    // Sequence has already made sure that all the steps are present, so a step below the count can
    // be read without another check.
    if (!r || step < 0 || step >= steps) return -1;
    r->Skip(2 * static_cast<size_t>(step));
    return r->U16();
}

// The name and palette are reset as well, unlike in DecodePicture, which carries them over.
void Picture::Clear() {
    *this = Picture{};
}

DecodeStatus DecodePicture(std::span<const uint8_t> file, Picture& pic, DecodeOptions options) {
    Header h;
    if (!ReadHeader(file, h)) return DecodeStatus::Malformed;
    if (options.mask && h.kind != kKindIndexed) return DecodeStatus::Malformed;
    Picture p;
    // Kinds without a palette of their own leave this field alone, so the previous palette
    // survives their loading.
    p.palette = pic.palette;
    bool ok = false;
    switch (h.kind) {
        case kKindIndexed:
            ok = DecodeIndexed(file, h, options, p);
            break;
        case kKindColour:
            ok = DecodeColour(file, h, p);
            break;
        case kKindRunLength:
            ok = DecodeRunLength(file, h, p);
            break;
        case kKindIndexedRunLength:
            ok = DecodeIndexedRunLength(file, h, p);
            break;
        case kKindAnimStacked:
        case kKindAnimCells:
        case kKindAnimRunLength:
            ok = DecodeAnimation(file, h, p);
            break;
        default:
            // Kept as read; it draws nothing.
            p.kind = h.kind;
            // The pixels hold raw file bytes in this case, so code that treats them as colours
            // must test the kind first, as ToImage and ApplyMono do.
            p.pixels.assign(file.begin(), file.end());
            ok = true;
            break;
    }
    if (!ok) return DecodeStatus::Malformed;
    // The same kind and size reuse the object's pixel memory.
    if (!p.IsAnimation() && p.kind == pic.kind && p.width == pic.width && p.height == pic.height &&
        p.pixels.size() == pic.pixels.size()) {
        // The new pixels are copied into the old block, and the swap puts that block into p, so
        // the move below gives it back to pic. Pointers to the pixels taken before the call stay
        // valid.
        std::copy(p.pixels.begin(), p.pixels.end(), pic.pixels.begin());
        p.pixels.swap(pic.pixels);
    }
    p.name = pic.name;
    pic = std::move(p);
    return DecodeStatus::Ok;
}

bool DecodeRunLengthPicture(std::span<const uint8_t> file, CBuffer& dst, const int* vectorFlag) {
    Picture p;
    Header h;
    // The kind is tested first, so other pictures are turned away without being decoded. dst is
    // touched only after decoding has succeeded.
    if (!ReadHeader(file, h) || (h.kind != kKindRunLength && h.kind != kKindIndexedRunLength) ||
        DecodePicture(file, p) != DecodeStatus::Ok)
        return false;
    if (dst.Empty() || dst.Width() != p.width || dst.Height() != p.height)
        if (!dst.Create(p.width, p.height, vectorFlag)) return false;
    // The pixel count is also the offset of the alpha plane in kind -8.
    const size_t n = static_cast<size_t>(p.width) * p.height;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < p.width; ++x, d += 4) {
            const size_t i = static_cast<size_t>(y) * p.width + x;
            if (p.kind == kKindRunLength) {
                std::memcpy(d, p.pixels.data() + i * 4, 4);
            } else {
                const uint8_t* c = p.palette.data() + p.pixels[i] * 4;
                d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = p.pixels[n + i];
            }
        }
    }
    return true;
}

RgbaImage ToImage(const Picture& pic) {
    RgbaImage im;
    auto px = [](const uint8_t* p, uint8_t alpha) -> uint32_t {
        // Bytes go in from the lowest up: B 10, G 20, R 30 with alpha 255 give 0xFF1E140A. With
        // alpha 0 the colour is dropped too.
        return alpha == 0 ? 0u : p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{alpha} << 24);
    };
    if (pic.kind == kKindAnimCells) {
        // Stops at frameCount, leaving out the group copies stored after the frames. Frames of
        // 30x10 and 20x40 make a 30x50 strip, and the space beside the narrower one stays 0.
        for (int k = 0; k < pic.frameCount; ++k) {
            im.width = std::max(im.width, pic.cells[k].width);
            im.height += pic.cells[k].height;
        }
        im.pixels.assign(static_cast<size_t>(im.width) * im.height, 0);
        int top = 0;
        for (int k = 0; k < pic.frameCount; ++k) {
            const CellPicture& c = pic.cells[k];
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* p = c.pixels.data() + (static_cast<size_t>(y) * c.width + x) * 4;
                    im.pixels[static_cast<size_t>(top + y) * im.width + x] = px(p, p[3]);
                }
            top += c.height;
        }
        return im;
    }
    const bool stacked = pic.kind == kKindAnimStacked || pic.kind == kKindAnimRunLength;
    if (!stacked && pic.kind != kKindColour && pic.kind != kKindRunLength && !pic.IsIndexed())
        return im;
    im.width = pic.width;
    im.height = pic.height * (stacked ? pic.frameCount : 1);
    // Index kinds are not stacked, so for them n is the size of one plane and n + i below reaches
    // the alpha of pixel i.
    const size_t n = static_cast<size_t>(im.width) * im.height;
    im.pixels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (pic.IsIndexed()) {
            const uint8_t* c = pic.palette.data() + pic.pixels[i] * 4;
            im.pixels[i] = px(c, pic.kind == kKindIndexed ? 255 : pic.pixels[n + i]);
        } else {
            const uint8_t* p = pic.pixels.data() + i * 4;
            im.pixels[i] = px(p, pic.kind == kKindColour ? 255 : p[3]);
        }
    }
    return im;
}

// MonoPixel uses the same arithmetic for bitmaps; a change to one has to be made in the other for
// their colours to keep matching.
void MonoRow(uint8_t* px, size_t count, int m) {
    if (m < 0) return;
    for (size_t i = 0; i < count; ++i, px += 4) {
        int b = px[0], g = px[1], r = px[2];
        const int y = (b * 151 + g * 77 + r * 28) >> 8;
        switch (m) {
            case 1:
                // The grey is tinted: y = 128 gives b = 128 - 28 = 100, g = 128 - 4 = 124 and r =
                // 128 + 23 = 151.
                b = y - ((y * 56) >> 8), g = y - ((y * 8) >> 8), r = y + (((255 - y) * 48) >> 8);
                break;
            case 2:
                b -= (b * 51) >> 8, g -= (g * 51) >> 8;
                break;
            case 3:
                g -= g >> 2, b += (255 - b) >> 3, r -= r >> 2;
                break;
            case 4:
                b = 255 - b, g = 255 - g, r = 255 - r;
                break;
            case 5:
                // Raising a channel adds a fraction of its distance to 255, so it cannot pass 255:
                // r = 55 gains (200 * 96) >> 8 = 75 and becomes 130.
                g -= (g * 80) >> 8, r += ((255 - r) * 96) >> 8;
                break;
            case 6:
                b -= (b * 96) >> 8, g += ((255 - g) * 32) >> 8, r -= (r * 96) >> 8;
                break;
            case 7:
                b -= (b * 192) >> 8, g -= (g * 192) >> 8, r += ((255 - r) * 32) >> 8;
                break;
            default:
                b = g = r = y;
                break;  // 0, 8 and above: grey
        }
        px[0] = static_cast<uint8_t>(b), px[1] = static_cast<uint8_t>(g),
        px[2] = static_cast<uint8_t>(r);
    }
}

void ApplyMono(Picture& pic, int mode) {
    if (mode < 0 || pic.IsIndexed()) return;
    if (pic.kind == kKindAnimCells) {
        // This includes the group copies, which would otherwise keep their colours while the
        // frames change.
        for (CellPicture& c : pic.cells) MonoRow(c.pixels.data(), c.pixels.size() / 4, mode);
    } else if (pic.kind == kKindColour || pic.kind == kKindRunLength || pic.IsAnimation()) {
        // The frames of a strip lie back to back, so the whole strip counts as one row. Unknown
        // kinds are passed over, as their bytes are not pixels.
        MonoRow(pic.pixels.data(), pic.pixels.size() / 4, mode);
    }
}

}  // namespace qor
