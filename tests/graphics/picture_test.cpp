// Picture files: every kind decoded from fixtures written byte by byte, run-length edge codes,
// height signs, masks, memory reuse, malformed files, the encoder's round trips and mono.
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/picture_writer.h"

namespace qor {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first; bits above 16 are dropped.
void Add16(Bytes& f, uint32_t v) {
    f.push_back(v & 0xFF);
    f.push_back((v >> 8) & 0xFF);
}
void Add32(Bytes& f, uint32_t v) {
    Add16(f, v & 0xFFFF);
    Add16(f, v >> 16);
}

// A 54-byte header of the given kind, then `rest`.
Bytes File(int kind, int32_t w, int32_t h, uint32_t dataOffset, const Bytes& rest = {}) {
    // The fields written add up to 30 bytes: 14 of file header, then the header size 40, width,
    // height, 1 and the kind. Negative sizes go in as two's complement.
    Bytes f = {'B', 'M'};
    Add32(f, 0);
    Add32(f, 0);
    Add32(f, dataOffset);
    Add32(f, 40);
    Add32(f, static_cast<uint32_t>(w));
    Add32(f, static_cast<uint32_t>(h));
    Add16(f, 1);
    // Only the low byte holds the kind, so -8 is stored as F8 00 and the decoder has to
    // sign-extend that byte to get -8 back.
    Add16(f, static_cast<uint8_t>(kind));
    // Zero-fills from 30 to 54 bytes, so `rest` starts at file offset 54, or at 1078 behind a
    // 1024-byte palette.
    f.resize(54, 0);
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

Bytes Palette() {
    Bytes p(1024, 0);
    // Each entry is blue i, green 255 - i, red i / 2 and a zero byte. Entry 21 is 21, 234, 10, so
    // a wrong index or swapped channels show up in a test.
    for (int i = 0; i < 256; ++i) p[i * 4] = i, p[i * 4 + 1] = 255 - i, p[i * 4 + 2] = i / 2;
    return p;
}

// The animation header and frame offsets after the bitmap header; returns the file so far.
Bytes AnimFile(int kind, int w, int h, int seqs, const std::vector<uint32_t>& offsets,
               const Bytes& block) {
    // The animation header takes 12 bytes: four 16-bit fields, with the sequence count second and
    // the frame count third, then the 32-bit size of the sequence block. One 32-bit offset per
    // frame follows, then the block. Offsets count from the start of the file, so callers add 54 +
    // 12 + 4 per frame + the block size.
    Bytes rest;
    Add16(rest, 0);
    Add16(rest, seqs);
    Add16(rest, static_cast<uint32_t>(offsets.size()));
    Add16(rest, 0);
    Add32(rest, static_cast<uint32_t>(block.size()));
    for (uint32_t o : offsets) Add32(rest, o);
    rest.insert(rest.end(), block.begin(), block.end());
    return File(kind, w, h, 0, rest);
}

uint32_t PixelAt(const Picture& p, int x, int y) {
    // Gives 0xAARRGGBB from bytes stored blue, green, red, alpha. It needs 4 bytes per pixel, so
    // index kinds must not be passed. y may exceed p.height to reach later frames of a stacked
    // animation.
    const uint8_t* b = p.pixels.data() + (static_cast<size_t>(y) * p.width + x) * 4;
    // The alpha byte is widened to unsigned first, since shifting an int of 128 or more by 24
    // would run into the sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

TEST(PictureDecode, ColourKindFollowsTheHeightSign) {
    // Each row is 2 * 3 = 6 bytes and the next follows at once: rows are not padded to a multiple
    // of 4 as in ordinary bitmaps.
    const Bytes rows = {1, 2, 3, 4, 5, 6, /* row 2 */ 7, 8, 9, 10, 11, 12};
    for (int32_t h : {2, -2}) {
        Picture p;
        ASSERT_EQ(DecodePicture(File(24, 2, h, 54, rows), p), DecodeStatus::Ok);
        EXPECT_EQ(p.kind, 24);
        EXPECT_EQ(p.height, 2);
        // Bottom row first when positive: the first stored row is the picture's last.
        EXPECT_EQ(PixelAt(p, 0, h > 0 ? 1 : 0), 0xFF030201u) << h;
        // The second pixel of the second stored row, bytes 10, 11, 12, is in the top row when the
        // height is positive.
        EXPECT_EQ(PixelAt(p, 1, h > 0 ? 0 : 1), 0xFF0C0B0Au) << h;
    }
}

TEST(PictureDecode, IndexedKindKeepsThePaletteOrExpands) {
    Bytes rest = Palette();
    rest.insert(rest.end(), {10, 11, 12, 20, 21, 22});  // 3 x 2, bottom row first
    const Bytes file = File(8, 3, 2, 54 + 1024, rest);
    Picture p;
    ASSERT_EQ(DecodePicture(file, p), DecodeStatus::Ok);
    EXPECT_EQ(p.kind, 8);
    EXPECT_EQ(p.pixels.size(), 12u);  // index plane and alpha plane
    // The first stored row 10, 11, 12 ends up at the bottom, so the plane reads 20, 21, 22, 10,
    // 11, 12.
    EXPECT_EQ(p.IndexPlane()[0], 20);
    EXPECT_EQ(p.IndexPlane()[5], 12);
    EXPECT_EQ(p.palette[21 * 4 + 1], 255 - 21);
    Picture e;
    ASSERT_EQ(DecodePicture(file, e, {.expand8 = true}), DecodeStatus::Ok);
    EXPECT_EQ(e.kind, 24);
    // Index 20 becomes blue 20, green 235, red 10, opaque.
    EXPECT_EQ(PixelAt(e, 0, 0), 0xFF000000u | (10 << 16) | ((255 - 20) << 8) | 20);
}

TEST(PictureDecode, ComponentStreamEdgeCodes) {
    // (255, 2, b, g), (200, r): one pixel (b, g, r) with alpha 200; then (0, 4): the second
    // pixel transparent and the third's blue 0; (90, 7), (91, 8) finish the third with alpha 91.
    const Bytes stream = {255, 2, 10, 20, 200, 30, 0, 4, 90, 7, 91, 8};
    Picture p;
    ASSERT_EQ(DecodePicture(File(32, 3, 1, 54, stream), p), DecodeStatus::Ok);
    // The alpha of a pixel is the one that came with its red component, the last of the three:
    // blue and green arrive as opaque literals, yet red's 200 (0xC8) decides.
    EXPECT_EQ(PixelAt(p, 0, 0), 0xC81E140Au);
    EXPECT_EQ(PixelAt(p, 1, 0), 0u);
    // Green came with alpha 90 and red with 91, and 0x5B is 91.
    EXPECT_EQ(PixelAt(p, 2, 0), 0x5B080700u);
    // A stream starting with (0, 4): pixel 0 transparent, pixel 1 blue 0; pixel 1's alpha comes
    // with its red.
    Picture q;
    ASSERT_EQ(DecodePicture(File(32, 2, -1, 54, {0, 4, 255, 2, 5, 6}), q), DecodeStatus::Ok);
    EXPECT_EQ(PixelAt(q, 0, 0), 0u);
    EXPECT_EQ(PixelAt(q, 1, 0), 0xFF060500u);
    // A run past the end is cut at the picture's end.
    Picture r;
    // The code announces nine components, but one pixel needs three, so three bytes after it are
    // enough.
    ASSERT_EQ(DecodePicture(File(32, 1, 1, 54, {255, 9, 1, 2, 3}), r), DecodeStatus::Ok);
    EXPECT_EQ(PixelAt(r, 0, 0), 0xFF030201u);
}

TEST(PictureDecode, IndexedRunLengthFillsBothPlanes) {
    Bytes rest = Palette();
    // Here each code covers whole pixels: (0, 2) is two transparent ones with index 0, (255, 2, 7,
    // 8) two opaque ones, and (40, 9) is index 9 with alpha 40.
    rest.insert(rest.end(), {0, 2, 255, 2, 7, 8, 40, 9});
    Picture p;
    ASSERT_EQ(DecodePicture(File(-8, 5, 1, 1078, rest), p), DecodeStatus::Ok);
    EXPECT_EQ(p.kind, -8);
    const Bytes index(p.IndexPlane(), p.IndexPlane() + 5),
        alpha(p.AlphaPlane(), p.AlphaPlane() + 5);
    EXPECT_EQ(index, (Bytes{0, 0, 7, 8, 9}));
    EXPECT_EQ(alpha, (Bytes{0, 0, 255, 255, 40}));
    // As a 32-bit image: palette colours, palette entry 0's colour for transparent pixels.
    CBuffer b;
    ASSERT_TRUE(DecodeRunLengthPicture(File(-8, 5, 1, 1078, rest), b, nullptr));
    // Entry 0 is blue 0, green 255, red 0, so the transparent pixel is 0x0000FF00 and not plain 0.
    EXPECT_EQ(*b.Pixel(0, 0), 0x0000FF00u);
    EXPECT_EQ(*b.Pixel(4, 0), 0x28000000u | (4 << 16) | ((255 - 9) << 8) | 9);
}

TEST(PictureDecode, StackedAnimationFramesAreRowsOfOnePicture) {
    // Kind 1, 3 frames of 100 x 50: frame 0 plain, frames 1 and 2 run-length.
    const int w = 100, h = 50, comps = w * h * 3;
    // A sequence record is a zero byte, a byte for the play mode, a 16-bit step count and one
    // 16-bit frame number per step. Sequence 0 shows frames 2 and 1; sequence 1 shows frame 0.
    Bytes block = {0, 2, 2, 0, 2, 0, 1, 0, /* seq 1 */ 0, 0, 1, 0, 0, 0};
    // A run's count is one byte, so longer runs are split: 15000 components become 58 pairs of 255
    // and one of 210, 118 bytes in all.
    auto zeros = [&](Bytes& f, int n) {
        for (; n > 0; n -= std::min(n, 255)) f.push_back(0), f.push_back(std::min(n, 255));
    };
    Bytes frame0(comps, 0);
    frame0[0] = 200;  // pixel (0, 0) blue
    Bytes frame1;
    zeros(frame1, comps);
    Bytes frame2 = {255, 3, 1, 2, 3};
    zeros(frame2, comps - 3);
    // 54 + 12 + 3 * 4 + 14 = 92, the file offset of the first frame.
    const uint32_t base = 54 + 12 + 12 + static_cast<uint32_t>(block.size());
    const std::vector<uint32_t> offs = {base, base + comps,
                                        base + comps + static_cast<uint32_t>(frame1.size())};
    Bytes file = AnimFile(1, w, h, 2, offs, block);
    file.insert(file.end(), frame0.begin(), frame0.end());
    file.insert(file.end(), frame1.begin(), frame1.end());
    file.insert(file.end(), frame2.begin(), frame2.end());
    Picture p;
    ASSERT_EQ(DecodePicture(file, p), DecodeStatus::Ok);
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 50);
    EXPECT_EQ(p.frameCount, 3);
    // height stays that of one frame, while the view spans all three: 3 * 50 = 150 rows.
    EXPECT_EQ(p.View(nullptr).Height(), 150);
    // The first stored component shows at the top left although the height is positive: animation
    // frames are stored top row first, unlike the rows of a plain kind 24 picture.
    EXPECT_EQ(PixelAt(p, 0, 0), 0xFF0000C8u);
    EXPECT_EQ(PixelAt(p, 1, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(p, 0, 50), 0u);
    EXPECT_EQ(PixelAt(p, 0, 100), 0xFF030201u);  // frame 2 starts at row 100
    EXPECT_EQ(PixelAt(p, 1, 149), 0u);
    EXPECT_EQ(p.sequenceCount, 2);
    EXPECT_EQ(p.StepFrame(0, 1), 1);
    EXPECT_EQ(p.StepFrame(1, 0), 0);
    // A step past the end of a sequence gives -1.
    EXPECT_EQ(p.StepFrame(1, 1), -1);

    // Kind 3: every frame run-length coded; 2 x 1 frames stacked into 2 x 2.
    const Bytes b3 = {0, 0, 1, 0, 1, 0};
    const Bytes r0 = {255, 6, 1, 2, 3, 4, 5, 6}, r1 = {0, 3, 255, 2, 7, 8, 99, 9};
    // 54 + 12 + 2 * 4 + 6 = 80 for the first frame; its stream is 8 bytes, so the second starts at
    // 88.
    const uint32_t at = 54 + 12 + 8 + static_cast<uint32_t>(b3.size());
    Bytes k3 = AnimFile(3, 2, 1, 1, {at, at + static_cast<uint32_t>(r0.size())}, b3);
    k3.insert(k3.end(), r0.begin(), r0.end());
    k3.insert(k3.end(), r1.begin(), r1.end());
    Picture q;
    ASSERT_EQ(DecodePicture(k3, q), DecodeStatus::Ok);
    EXPECT_EQ(q.kind, 3);
    EXPECT_EQ(PixelAt(q, 1, 0), 0xFF060504u);
    EXPECT_EQ(PixelAt(q, 0, 1), 0u);
    // Blue 7 and green 8 are opaque literals, red 9 comes with alpha 99 (0x63).
    EXPECT_EQ(PixelAt(q, 1, 1), 0x63090807u);
}

TEST(PictureDecode, CellAnimationGroupsAndTheirHoles) {
    // Frame 0: 4 x 2 base at (0, 0), group byte 5; frames 1, 2: 2 x 1 cells at (1, 1), group 9.
    auto frame = [](int x, int y, int w, int h, int group, Bytes stream) {
        // A cell frame starts with 17 bytes, x, y, width and height in 32 bits each and then the
        // group byte, followed by a run-length stream for just its own rectangle.
        Bytes f;
        Add32(f, x), Add32(f, y), Add32(f, w), Add32(f, h);
        f.push_back(group);
        f.insert(f.end(), stream.begin(), stream.end());
        return f;
    };
    // 4 * 2 pixels make 24 components, all literal 1.
    const Bytes f0 = frame(0, 0, 4, 2, 5, {255, 24, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1,   1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const Bytes f1 = frame(1, 1, 2, 1, 9, {255, 6, 2, 2, 2, 2, 2, 2});
    const Bytes f2 = frame(1, 1, 2, 1, 9, {255, 6, 3, 3, 3, 3, 3, 3});
    // Sequences: 0 shows frame 0; 1 (play once) shows frames 1, 2.
    const Bytes block = {0, 0, 1, 0, 0, 0, /* */ 0, 2, 2, 0, 1, 0, 2, 0};
    const uint32_t base = 54 + 12 + 12 + static_cast<uint32_t>(block.size());
    Bytes file = AnimFile(2, 4, 2, 2,
                          {base, base + static_cast<uint32_t>(f0.size()),
                           base + static_cast<uint32_t>(f0.size() + f1.size())},
                          block);
    for (const Bytes* f : {&f0, &f1, &f2}) file.insert(file.end(), f->begin(), f->end());
    Picture p;
    ASSERT_EQ(DecodePicture(file, p), DecodeStatus::Ok);
    ASSERT_EQ(p.cells.size(), 4u);  // 3 frames, then the picture of group 1
    // Group bytes are only labels in the file. The decoder renumbers them in order of appearance,
    // so 5 becomes 0 and 9 becomes 1.
    EXPECT_EQ(p.cells[0].group, 0);
    EXPECT_EQ(p.cells[1].group, 1);
    EXPECT_EQ(p.cells[2].group, 1);
    EXPECT_EQ(p.cells[3].x, 1);
    // The extra picture of group 1 starts out as that group's first frame, whose components are
    // all 2.
    EXPECT_EQ(p.cells[3].pixels[0], 2);
    ASSERT_EQ(p.sequences.size(), 2u);
    EXPECT_EQ(p.sequences[0].repeat, 1);
    EXPECT_EQ(p.sequences[1].repeat, 0);
    EXPECT_EQ(p.sequences[1].steps, 2);
    // Group 1's rectangle is cleared in the base frame; the rest of it stays.
    const auto& b = p.cells[0].pixels;
    // Byte offsets are (y * 4 + x) * 4. Group 1 covers (1, 1) and (2, 1), which must be empty here
    // so the base does not show under its cells; (0, 1) and (1, 0) lie outside and keep their
    // values.
    EXPECT_EQ(b[(1 * 4 + 1) * 4], 0);
    EXPECT_EQ(b[(1 * 4 + 2) * 4 + 3], 0);
    EXPECT_EQ(b[(1 * 4 + 0) * 4], 1);
    EXPECT_EQ(b[(0 * 4 + 1) * 4 + 3], 255);
}

TEST(PictureDecode, MasksAreKind8StretchedTo800x600) {
    Bytes rest = Palette();
    Bytes rows(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) rows[y * 400 + x] = static_cast<uint8_t>(x + y);
    // Values wrap at 256, so neighbours still differ: the first pixel of the last stored row is
    // 299 - 256 = 43 and the next is 44.
    rest.insert(rest.end(), rows.begin(), rows.end());
    Picture m;
    ASSERT_EQ(DecodePicture(File(8, 400, 300, 1078, rest), m, {.mask = true}), DecodeStatus::Ok);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 600);
    // Each mask pixel covers 2 x 2 screen pixels; the file is stored bottom row first.
    auto at = [&](int x, int y) { return m.IndexPlane()[y * 800 + x]; };
    EXPECT_EQ(at(0, 0), rows[299 * 400 + 0]);
    EXPECT_EQ(at(1, 1), rows[299 * 400 + 0]);
    EXPECT_EQ(at(2, 0), rows[299 * 400 + 1]);
    // Row 599 is the first stored row; its last value is 399 - 256 = 143.
    EXPECT_EQ(at(799, 599), rows[0 * 400 + 399]);
    // Stored top row first: not decoded, the plane stays cleared.
    Picture t;
    ASSERT_EQ(DecodePicture(File(8, 400, -300, 1078, rest), t, {.mask = true}), DecodeStatus::Ok);
    EXPECT_EQ(t.IndexPlane()[1234], 0);
    // Only kind 8 is a mask.
    Picture c;
    EXPECT_EQ(DecodePicture(File(24, 1, 1, 54, {1, 2, 3}), c, {.mask = true}),
              DecodeStatus::Malformed);
}

TEST(PictureDecode, SameKindAndSizeReuseThePixelMemory) {
    Picture p;
    ASSERT_EQ(DecodePicture(File(24, 2, 1, 54, {1, 2, 3, 4, 5, 6}), p), DecodeStatus::Ok);
    const uint8_t* memory = p.pixels.data();
    ASSERT_EQ(DecodePicture(File(24, 2, 1, 54, {9, 9, 9, 9, 9, 9}), p), DecodeStatus::Ok);
    // The same address proves the buffer was not allocated again, while the pixel check below
    // proves it was refilled.
    EXPECT_EQ(p.pixels.data(), memory);
    EXPECT_EQ(PixelAt(p, 0, 0), 0xFF090909u);
    // The byte count is the same but the shape differs, so width and height have to be updated.
    ASSERT_EQ(DecodePicture(File(24, 1, 2, 54, {9, 9, 9, 9, 9, 9}), p), DecodeStatus::Ok);
    EXPECT_EQ(p.width, 1);
}

TEST(PictureDecode, MalformedFilesChangeNothing) {
    // Builds a one-sequence animation whose tail holds offsets, block and frame data. The tail
    // starts at 54 + 12 = 66; with one frame its offset takes 4 bytes and a 6-byte block ends at
    // 76, hence the 76 used where the offset itself is meant to be right.
    auto anim = [](int kind, uint16_t frames, uint32_t blockSize, Bytes tail) {
        Bytes rest = {0, 0, 1, 0};
        Add16(rest, frames);
        Add16(rest, 0);
        Add32(rest, blockSize);
        rest.insert(rest.end(), tail.begin(), tail.end());
        return File(kind, 1, 1, 0, rest);
    };
    const Bytes pal = Palette();
    Bytes palOnly = pal;
    // Each file breaks one rule. INT_MIN has no positive counterpart, so negating it to get the
    // row count would overflow. In 32767 x 32767 each side fits 16 bits and only the product is
    // too large. In "record past the block" two steps are announced but the 6-byte block has room
    // for one.
    const struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes(53, 0)},
        {"width 0", File(24, 0, 1, 54, {1, 2, 3})},
        {"negative width", File(24, -1, 1, 54, {1, 2, 3})},
        {"width over 16 bits", File(32, 70000, 1, 54, {0, 255})},
        {"height INT_MIN", File(24, 1, INT_MIN, 54, {1, 2, 3})},
        {"product over the cap", File(32, 32767, 32767, 54, {0, 255})},
        {"colour rows short", File(24, 2, 2, 54, {1, 2, 3, 4, 5, 6})},
        {"data offset past the end", File(24, 1, 1, 4000, {1, 2, 3})},
        {"palette missing", File(8, 1, 1, 54, {1})},
        {"index rows short", File(8, 2, 1, 1078, palOnly)},
        {"stream ends", File(32, 2, 1, 54, {255, 3, 1, 2, 3})},
        {"literal run past the file", File(32, 2, 1, 54, {255, 6, 1, 2})},
        {"code without its byte", File(32, 1, 1, 54, {255})},
        {"index stream ends", File(-8, 3, 1, 1078,
                                   [&] {
                                       Bytes b = pal;
                                       b.insert(b.end(), {255, 2, 1, 1});
                                       return b;
                                   }())},
        {"animation header short", File(1, 1, 1, 0, {0, 0, 1})},
        {"no frames", anim(3, 0, 0, {})},
        {"block past the end", anim(3, 1, 100, {70, 0, 0, 0})},
        {"frame offset outside", anim(3, 1, 6, {200, 0, 0, 0, 0, 0, 1, 0, 0, 0})},
        {"step names a missing frame",
         anim(3, 1, 6, {76, 0, 0, 0, 0, 0, 1, 0, 3, 0, 255, 3, 1, 2, 3})},
        {"record past the block", anim(3, 1, 6, {76, 0, 0, 0, 0, 0, 2, 0, 0, 0, 255, 3, 1, 2, 3})},
        {"cell of width 0", anim(2, 1, 6, {76, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                           0,  0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        Picture p;
        // Every case starts from a good picture, because a rejected file must leave kind, name and
        // pixels as they were; the decoder has to validate before it writes to the object.
        ASSERT_EQ(DecodePicture(File(24, 1, 1, 54, {7, 8, 9}), p), DecodeStatus::Ok);
        p.name = "kept";
        EXPECT_EQ(DecodePicture(c.file, p), DecodeStatus::Malformed) << c.what;
        EXPECT_EQ(p.kind, 24) << c.what;
        EXPECT_EQ(p.name, "kept");
        EXPECT_EQ(PixelAt(p, 0, 0), 0xFF090807u) << c.what;
    }
    // An unknown kind is kept as read and not decoded.
    Picture u;
    ASSERT_EQ(DecodePicture(File(16, 1, 1, 54, {1, 2}), u), DecodeStatus::Ok);
    EXPECT_EQ(u.kind, 16);
    // 54 header bytes and 2 data bytes: the whole file is kept, header included.
    EXPECT_EQ(u.pixels.size(), 56u);
}

// ---- the encoder

RgbaImage Ramp(int w, int h, bool alpha) {
    RgbaImage im{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // max keeps a width of 1 from dividing by zero; its single pixel then gets alpha 0.
            const uint32_t a = alpha ? (x * 255 / std::max(1, w - 1)) : 255;
            const uint32_t c = (x * 7 + y * 13) & 0xFF;
            // Transparent pixels are plain 0, the only value that survives a stream storing no
            // colour for them.
            im.pixels.push_back(a == 0 ? 0 : (a << 24) | (c << 16) | ((255 - c) << 8) | (y & 0xFF));
        }
    return im;
}

TEST(PictureEncode, EveryKindRoundTripsWhatItCanHold) {
    RgbaImage few{300, 2, {}};  // 300 pixels wide: runs longer than 255
    // Every fifth pixel is transparent and the others take one of three opaque colours, so the
    // image fits a palette and is usable for kind -8 as well as 32.
    for (int i = 0; i < 600; ++i)
        few.pixels.push_back(
            i % 5 == 0 ? 0u : 0xFF000000u | ((i % 3) * 0x402010) | (i % 7 ? 0x80000000u : 0));
    for (uint32_t& p : few.pixels)
        if (p && (p >> 24) != 0xFF) p = (p & 0x00FFFFFF) | 0x7F000000u;
    const struct Case {
        int kind;
        RgbaImage image;
    } cases[] = {
        {32, Ramp(67, 5, true)}, {32, few}, {24, Ramp(31, 3, false)},
        {8, Ramp(9, 4, false)},  {-8, few},
    };
    for (const Case& c : cases) {
        const EncodeResult e = EncodePicture(c.kind, c.image);
        ASSERT_TRUE(e.ok()) << c.kind << ": " << e.error;
        Picture p;
        ASSERT_EQ(DecodePicture(e.file, p), DecodeStatus::Ok) << c.kind;
        EXPECT_EQ(p.kind, c.kind);
        const RgbaImage back = ToImage(p);
        EXPECT_EQ(back.width, c.image.width);
        EXPECT_EQ(back.pixels, c.image.pixels) << c.kind;
    }
    // What a kind cannot hold is refused.
    EXPECT_FALSE(EncodePicture(24, Ramp(4, 1, true)).ok());
    EXPECT_FALSE(EncodePicture(8, Ramp(4, 1, true)).ok());
    RgbaImage many{300, 1, {}};
    for (uint32_t i = 0; i < 300; ++i) many.pixels.push_back(0xFF000000u | i);
    EXPECT_FALSE(EncodePicture(8, many).ok());
    EXPECT_FALSE(EncodePicture(16, Ramp(4, 1, false)).ok());
    EXPECT_FALSE(EncodePicture(32, RgbaImage{0, 0, {}}).ok());
}

TEST(PictureEncode, AnimationsAndMasksRoundTrip) {
    // The first frame is opaque because kind 1 stores it plain; kind 3 would take alpha there too,
    // and both kinds share the same input here.
    const std::vector<RgbaImage> frames = {Ramp(5, 3, false), Ramp(5, 3, true), Ramp(5, 3, true)};
    const std::vector<AnimationSequence> seqs = {{0, {0, 1, 2}}, {2, {2}}};
    for (int kind : {1, 3}) {
        const EncodeResult e = EncodeAnimation(kind, frames, seqs);
        ASSERT_TRUE(e.ok()) << e.error;
        Picture p;
        ASSERT_EQ(DecodePicture(e.file, p), DecodeStatus::Ok);
        EXPECT_EQ(p.frameCount, 3);
        EXPECT_EQ(p.StepFrame(0, 2), 2);
        RgbaImage strip = ToImage(p);
        // The strip stacks the frames, each 5 * 3 = 15 pixels long.
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(std::equal(frames[k].pixels.begin(), frames[k].pixels.end(),
                                   strip.pixels.begin() + k * 15))
                << kind << " frame " << k;
    }
    // Alpha in the first frame of kind 1 is refused, and so is a step naming frame 3 when only 0
    // to 2 exist.
    EXPECT_FALSE(EncodeAnimation(1, {Ramp(5, 3, true)}, {{0, {0}}}).ok());
    EXPECT_FALSE(EncodeAnimation(3, frames, {{0, {3}}}).ok());
    const EncodeResult cells = EncodeCellAnimation(
        5, 3, {{0, 0, 0, Ramp(5, 3, false)}, {1, 1, 1, Ramp(2, 1, true)}}, {{0, {0}}, {0, {1}}});
    ASSERT_TRUE(cells.ok());
    Picture c;
    ASSERT_EQ(DecodePicture(cells.file, c), DecodeStatus::Ok);
    // Two frames, plus the separate picture the decoder adds for group 1.
    EXPECT_EQ(c.cells.size(), 3u);

    RgbaImage grey{4, 2, {}};
    // Red, green and blue must be equal, since a mask stores one value per pixel; the colour
    // 0x102030 set further down is refused for that reason.
    for (uint32_t v : {0u, 50u, 100u, 150u, 200u, 250u, 255u, 1u})
        grey.pixels.push_back(0xFF000000u | v * 0x010101u);
    const EncodeResult m = EncodeMask(grey);
    ASSERT_TRUE(m.ok());
    Picture mask;
    ASSERT_EQ(DecodePicture(m.file, mask, {.mask = true}), DecodeStatus::Ok);
    EXPECT_EQ(mask.IndexPlane()[0], 0);
    EXPECT_EQ(mask.IndexPlane()[200], 50);  // column 200 of 800 is mask column 1
    // Each mask pixel covers 200 x 300 screen pixels, so the last one shows the eighth value, 1.
    EXPECT_EQ(mask.IndexPlane()[599 * 800 + 799], 1);
    grey.pixels[3] = 0xFF102030;
    EXPECT_FALSE(EncodeMask(grey).ok());
}

// The weights are 151 for blue, 77 for green and 28 for red, 256 in total, so the shift by 8 keeps
// Y within a byte. Mode 0 writes Y to all three channels, and mode 9, which is not one of the
// numbered effects, gives the same. Mode 4 inverts each channel: 100, 150, 200 become 155, 105,
// 55.
TEST(Mono, EachModeOnOnePixel) {
    // b = 100, g = 150, r = 200: Y = (15100 + 11550 + 5600) >> 8 = 125
    const struct Case {
        int mode;
        uint8_t b, g, r;
    } cases[] = {
        {0, 125, 125, 125}, {9, 125, 125, 125}, {1, 98, 122, 149},
        {2, 81, 121, 200},  {3, 119, 113, 150}, {4, 155, 105, 55},
        {5, 100, 104, 220}, {6, 63, 163, 125},  {7, 25, 38, 206},
    };
    for (const Case& c : cases) {
        uint8_t px[4] = {100, 150, 200, 77};
        MonoRow(px, 1, c.mode);
        EXPECT_EQ(px[0], c.b) << c.mode;
        EXPECT_EQ(px[1], c.g) << c.mode;
        EXPECT_EQ(px[2], c.r) << c.mode;
        // Alpha passes through every mode unchanged.
        EXPECT_EQ(px[3], 77);
    }
    uint8_t off[4] = {1, 2, 3, 4};
    // Mode -1 means off and leaves the row as it is.
    MonoRow(off, 1, -1);
    EXPECT_EQ(off[0], 1);
    Picture idx;
    ASSERT_EQ(DecodePicture(File(-8, 1, 1, 1078,
                                 [] {
                                     Bytes b = Palette();
                                     b.insert(b.end(), {255, 1, 3});
                                     return b;
                                 }()),
                            idx),
              DecodeStatus::Ok);
    const auto before = idx.palette;
    ApplyMono(idx, 4);
    EXPECT_EQ(idx.palette, before);  // index kinds are not converted
}

}  // namespace
}  // namespace qor
