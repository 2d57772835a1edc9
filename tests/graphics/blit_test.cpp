// The blit primitives: clipping, both arithmetic forms, the choice between them, scaling, and the
// vector kernels against the scalar references.
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "graphics/blend_tables.h"
#include "graphics/draw_rect.h"
#include "platform/cpu_features.h"
#include "support.h"

namespace qor {
namespace {

using test::MakeImage;

// Checks row kernels and the image primitives on two levels. The kernel tests give identical bytes
// to the vector sets this processor can run and to the scalar set, then require equal buffers. The
// drawing tests call the primitives on tiny images and compare single pixels with values worked
// out by hand. There the int whose address goes to MakeImage decides, together with the width
// drawn, between plain and vector arithmetic, which is why these two are named objects and not
// literals. The final test covers the record of changed rectangles and shares no state with the
// rest.
const int kOn = 1, kOff = 0;

// Blue goes into the lowest byte, so Px(1, 2, 3, 4) is 0x04030201. The fourth value is made
// unsigned before its shift because 255 << 24 does not fit an int. Arguments must be 0..255; a
// larger one would spill into the next byte.
uint32_t Px(int b, int g, int r, int x) {
    return static_cast<uint32_t>(b) | (g << 8) | (r << 16) | (static_cast<uint32_t>(x) << 24);
}
// The index follows the argument order of Px: 0 is blue, 1 green, 2 red and 3 the fourth byte.
int Byte(uint32_t p, int i) {
    return (p >> (8 * i)) & 0xFF;
}

// ---- vector kernels against the scalar references

struct KernelSet {
    // Goes into the failure message, so a mismatch tells which instruction set produced it.
    const char* name;
    const blit::RowKernels* k;
};

// The processor is asked first because running an instruction it lacks would kill the whole test
// program. With neither set present the list is empty and the loops over it compare nothing.
std::vector<KernelSet> VectorSets() {
    std::vector<KernelSet> sets;
    const platform::CpuFeatures cpu = platform::ProbeCpu();
    if (cpu.sse2) sets.push_back({"sse2", &blit::kSse2});
    if (cpu.avx2) sets.push_back({"avx2", &blit::kAvx2});
    return sets;
}

// Runs one row operation on copies of the same data with a vector set and the scalar one, over
// widths 0..67 at odd starting pixels, and compares the whole buffers (so writes past the row
// would show as well).
void CompareRows(
    const char* what,
    const std::function<void(const blit::RowKernels&, uint8_t*, const uint8_t*, int, int)>& op,
    int param) {
    // The seed depends on the parameter, so each value gets different bytes, yet a failure repeats
    // exactly on the next run.
    std::mt19937 rng(1234 + param);
    // Room for 80 pixels, plus 64 spare bytes. The furthest pixel a row may touch is 3 + 67 = 70
    // in the destination and 5 + 67 = 72 in the source, so a kernel that overruns its row still
    // lands inside the buffer, where the comparison sees it.
    const int kLen = 80 * 4;
    std::vector<uint8_t> src(kLen + 64), dst(kLen + 64);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (auto& b : dst) b = static_cast<uint8_t>(rng());
    // Every alpha value appears among the source pixels across the widths tried.
    for (int i = 0; i < kLen / 4; ++i)
        src[i * 4 + 3] = static_cast<uint8_t>((i * 37 + param) & 0xFF);
    for (const KernelSet& set : VectorSets()) {
        // Offsets count pixels, giving destination starts 0, 4 and 12 bytes into the buffer. The
        // source starts two pixels further on, so the two pointers are never aligned alike to 16
        // bytes and a kernel that assumes they are gets caught.
        for (int offset : {0, 1, 3}) {
            // An SSE2 register holds 4 pixels and an AVX2 register 8, so these widths cover the
            // empty row, rows shorter than one register, and full registers followed by each
            // possible remainder.
            for (int n = 0; n <= 67; ++n) {
                std::vector<uint8_t> a = dst, b = dst;
                // Both calls begin from the same destination bytes because the blends read the
                // destination as well as write it.
                op(*set.k, a.data() + offset * 4, src.data() + (offset + 2) * 4, n, param);
                op(blit::kScalar, b.data() + offset * 4, src.data() + (offset + 2) * 4, n, param);
                // A failed ASSERT leaves only this function; the calling test goes on with its
                // next operation.
                ASSERT_EQ(a, b) << what << " " << set.name << " n=" << n << " offset=" << offset
                                << " param=" << param;
            }
        }
    }
}

// Runs each row operation through CompareRows. The lambdas give kernels of different signatures
// one common shape, and those without a weight ignore the last argument.
TEST(BlitKernels, VectorKernelsMatchScalarReferences) {
    using K = const blit::RowKernels&;
    // For the opacity rows `a` is the opacity itself; for the alpha rows it moves the alphas along
    // and changes the random bytes.
    for (int a = 0; a < 256; a += 1) {
        // The alpha rows see all alpha values through the varied source bytes; `a` shifts them.
        CompareRows(
            "alphaPlain",
            [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaPlain(d, s, n); }, a);
        CompareRows(
            "alphaVector",
            [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaVector(d, s, n); }, a);
        CompareRows(
            "opacityPlain",
            [](K k, uint8_t* d, const uint8_t* s, int n, int p) { k.opacityPlain(d, s, n, p); }, a);
        CompareRows(
            "opacityVector",
            [](K k, uint8_t* d, const uint8_t* s, int n, int p) { k.opacityVector(d, s, n, p); },
            a);
        // The combined kernels are tried up to 254. At 255 AlphaOpacityBlend has to give the same
        // result as plain alpha, which BlendArithmeticCases checks through the image primitive.
        if (a < 255) {
            CompareRows(
                "alphaOpacityPlain",
                [](K k, uint8_t* d, const uint8_t* s, int n, int p) {
                    k.alphaOpacityPlain(d, s, n, p);
                },
                a);
            CompareRows(
                "alphaOpacityVector",
                [](K k, uint8_t* d, const uint8_t* s, int n, int p) {
                    k.alphaOpacityVector(d, s, n, p);
                },
                a);
        }
    }
    // These operations take no weight, so the number merely selects another set of random bytes.
    for (int seed : {0, 1, 2}) {
        CompareRows(
            "addPlain", [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.addPlain(d, s, n); },
            seed);
        CompareRows(
            "addVector",
            [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.addVector(d, s, n); }, seed);
        CompareRows(
            "colourMask",
            [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.colourMask(d, s, n, 0x3080F0); },
            seed);
        // Fill reads no source, so what is compared here is the stored pixel and where the row
        // ends.
        CompareRows(
            "fill", [](K k, uint8_t* d, const uint8_t*, int n, int) { k.fill(d, n, 0x00123456); },
            seed);
    }
}

// Every destination/source byte pair at every weight, so the extremes the random rows seldom
// reach (d = 0 and s = 255 at full weight, the weights whose halving leaves 0) are all compared.
TEST(BlitKernels, BlendKernelsMatchForEveryBytePair) {
    using K = const blit::RowKernels&;
    using RowOp = void (*)(K, uint8_t*, const uint8_t*, int, int);
    // The lambdas capture nothing and so convert to plain function pointers. The alpha forms take
    // their weight from the fourth source byte and the opacity forms from the last argument; the
    // loop below supplies both.
    const struct {
        const char* name;
        RowOp op;
    } rows[] = {
        {"alphaPlain",
         [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaPlain(d, s, n); }},
        {"alphaVector",
         [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaVector(d, s, n); }},
        {"opacityPlain",
         [](K k, uint8_t* d, const uint8_t* s, int n, int w) { k.opacityPlain(d, s, n, w); }},
        {"opacityVector",
         [](K k, uint8_t* d, const uint8_t* s, int n, int w) { k.opacityVector(d, s, n, w); }},
        // The random rows above try every opacity; here one, under every alpha.
        {"alphaOpacityPlain",
         [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaOpacityPlain(d, s, n, 160); }},
        {"alphaOpacityVector",
         [](K k, uint8_t* d, const uint8_t* s, int n, int) { k.alphaOpacityVector(d, s, n, 160); }},
    };
    // Pair p = (d, s) = (p & 255, p >> 8) sits in colour byte p % 3 of pixel p / 3.
    constexpr int kPixels = (256 * 256 + 2) / 3;
    // kPixels is 21846, which gives 65538 colour bytes for 65536 pairs. The two left over repeat
    // the pairs (0, 0) and (1, 0).
    std::vector<uint8_t> src(kPixels * 4), dst(kPixels * 4);
    for (int p = 0; p < kPixels * 3; ++p) {
        // Skips each fourth byte: p = 7 gives 7 / 3 * 4 + 7 % 3 = 9, the green byte of pixel 2.
        const int at = p / 3 * 4 + p % 3;
        dst[at] = p & 0xFF, src[at] = (p >> 8) & 0xFF;
    }
    // The vector forms blend the fourth byte with the alpha as well.
    for (int i = 0; i < kPixels; ++i) dst[i * 4 + 3] = static_cast<uint8_t>(i);
    for (int w = 0; w < 256; ++w) {
        // Only the fourth byte changes between weights, so the colour pairs laid out above stay in
        // place for all 256 rounds.
        for (int i = 0; i < kPixels; ++i) src[i * 4 + 3] = static_cast<uint8_t>(w);
        for (const auto& row : rows) {
            // The scalar result is computed once for this weight and serves as the reference for
            // each vector set. `dst` itself is never written after its setup.
            std::vector<uint8_t> want = dst;
            row.op(blit::kScalar, want.data(), src.data(), kPixels, w);
            for (const KernelSet& set : VectorSets()) {
                std::vector<uint8_t> got = dst;
                row.op(*set.k, got.data(), src.data(), kPixels, w);
                ASSERT_EQ(got, want) << row.name << " " << set.name << " weight " << w;
            }
        }
    }
}

// These kernels shrink a row by averaging neighbouring pixels, so besides the two row pointers
// they need the source pitch to reach the rows below.
TEST(BlitKernels, AveragingKernelsMatchScalarReferences) {
    std::mt19937 rng(99);
    // The buffer holds four rows of 303 pixels. The widest quarterDown call starts at pixel 3 and
    // needs 4 x 67 more, ending after pixel 270, so it stays within its row.
    const int sp = 300 * 4 + 12;  // an odd pitch in pixels
    std::vector<uint8_t> src(sp * 4 + 64);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (const KernelSet& set : VectorSets()) {
        for (int offset : {0, 1, 3}) {
            for (int n = 0; n <= 67; ++n) {
                std::vector<uint8_t> dst(80 * 4), a, b;
                for (auto& v : dst) v = static_cast<uint8_t>(rng());
                a = b = dst;
                set.k->halfDown(a.data() + offset * 4, src.data() + offset * 4, sp, n);
                blit::kScalar.halfDown(b.data() + offset * 4, src.data() + offset * 4, sp, n);
                ASSERT_EQ(a, b) << "halfDown " << set.name << " n=" << n;
                if (n <= 70) {
                    // Both copies return to the random bytes, so quarterDown is not judged on top
                    // of what halfDown left.
                    a = b = dst;
                    set.k->quarterDown(a.data() + offset * 4, src.data() + offset * 4, sp, n);
                    blit::kScalar.quarterDown(b.data() + offset * 4, src.data() + offset * 4, sp,
                                              n);
                    ASSERT_EQ(a, b) << "quarterDown " << set.name << " n=" << n;
                }
            }
        }
    }
}

// Covers the kernels that fetch each pixel through a table: a palette entry by its index, or a
// source pixel by its offset. Inputs are refilled each round, the destination for each width.
TEST(BlitKernels, GatheringKernelsMatchScalarReferences) {
    std::mt19937 rng(5);
    BlendTables tables;
    // The palette is 256 entries of 4 bytes, so any index byte is a valid lookup. The source row
    // has 90 pixels, matching the range of the offsets below.
    std::vector<uint8_t> palette(1024), index(80), alpha(80), srow(90 * 4);
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
    for (auto& b : srow) b = static_cast<uint8_t>(rng());
    std::vector<int> offsets(80);
    // A call reaches at most element 3 + 66 = 69, so round 0 never uses its alphas 70..79. The
    // later rounds fill such gaps: round 4 starts at 320 mod 256 = 64 and passes over them.
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 80; ++i) {
            // Index 0 is forced on every fifth pixel, because random bytes alone would produce it
            // about once in 256.
            index[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : rng());
            alpha[i] = static_cast<uint8_t>(i + round * 80);  // every value over the rounds
            // Offsets are in bytes, hence the factor 4, and run from 0 to 356. They come in no
            // order, so a kernel may not assume that neighbouring pixels lie together in the
            // source.
            offsets[i] = static_cast<int>(rng() % 90) * 4;
        }
        for (const KernelSet& set : VectorSets()) {
            for (int offset : {0, 1, 3}) {
                for (int n = 0; n <= 67; ++n) {
                    std::vector<uint8_t> dst(80 * 4);
                    for (auto& v : dst) v = static_cast<uint8_t>(rng());
                    // Runs one operation with both sets on copies of the same destination. The
                    // ASSERT returns from the lambda alone, so the other operations are still
                    // tried at this width.
                    auto check = [&](const char* what, auto op) {
                        std::vector<uint8_t> a = dst, b = dst;
                        op(*set.k, a.data() + offset * 4);
                        op(blit::kScalar, b.data() + offset * 4);
                        ASSERT_EQ(a, b) << what << " " << set.name << " n=" << n;
                    };
                    check("paletteKey", [&](const blit::RowKernels& k, uint8_t* d) {
                        k.paletteKey(d, index.data() + offset, palette.data(), n);
                    });
                    check("paletteAlpha", [&](const blit::RowKernels& k, uint8_t* d) {
                        k.paletteAlpha(d, index.data() + offset, alpha.data() + offset,
                                       palette.data(), tables.division.data(), n);
                    });
                    check("scaledCopy", [&](const blit::RowKernels& k, uint8_t* d) {
                        k.scaledCopy(d, srow.data(), offsets.data() + offset, n);
                    });
                    check("scaledBlend", [&](const blit::RowKernels& k, uint8_t* d) {
                        k.scaledBlend(d, srow.data(), offsets.data() + offset, n);
                    });
                }
            }
        }
    }
}

// ---- arithmetic of both forms and the choice between them

TEST(Blit, AlphaBlendFormFollowsFlagAndClippedWidth) {
    // A = 255, s - d = 255: plain d + 254, vector d + 253.
    struct Case {
        // A null pointer and a pointer to 0 both mean the plain form. The vector form needs a
        // nonzero flag and an even width.
        const int* flag;
        int width;
        // Plain arithmetic gives (255 x 255) >> 8 = 254. The vector form halves the weight to 127
        // first and gives (255 x 127) >> 7 = 253, so this byte reveals which form ran.
        int expectB;
        int expectX;
    } cases[] = {
        {&kOn, 2, 253, 253},   // vector: the fourth byte is blended too: 0 + (255 x 127) >> 7
        {&kOn, 3, 254, 255},   // odd width: plain, fourth byte = A
        {&kOff, 2, 254, 255},  // no flag: plain
        {nullptr, 2, 254, 255},
    };
    for (const Case& c : cases) {
        // The image stays 4 pixels wide in all cases, so the odd case shows that the width of the
        // drawn rectangle decides the form, not that of the image.
        CBuffer dst = MakeImage(4, 1, c.flag, [](int, int) { return Px(0, 10, 100, 0); });
        CBuffer src = MakeImage(4, 1, c.flag, [](int, int) { return Px(255, 10, 0, 255); });
        AlphaBlend(dst, src, {0, 0, c.width, 1, 0, 0});
        EXPECT_EQ(Byte(*dst.Pixel(0, 0), 0), c.expectB) << c.width;
        EXPECT_EQ(Byte(*dst.Pixel(0, 0), 1), 10);
        // s - d = -100 rounds toward minus infinity in both forms: 100 - 100 = 0
        EXPECT_EQ(Byte(*dst.Pixel(0, 0), 2), 0);
        EXPECT_EQ(Byte(*dst.Pixel(0, 0), 3), c.expectX);
        EXPECT_EQ(*dst.Pixel(3, 0), Px(0, 10, 100, 0)) << "outside the width";
    }
}

// Each row gives one destination pixel, one source pixel and the exact result of a single plain
// blend. The fourth bytes are chosen to show whether an operation keeps, replaces or blends them.
TEST(Blit, BlendArithmeticCases) {
    struct Case {
        const char* what;
        std::function<void(const CBuffer&, const CBuffer&)> op;
        uint32_t d, s, expect;
    } cases[] = {
        {"alpha 0 keeps colour, sets X",
         [](auto& d, auto& s) {
             AlphaBlend(d, s, {0, 0, 1, 1, 0, 0});
         },
         Px(9, 8, 7, 6), Px(200, 200, 200, 0), Px(9, 8, 7, 0)},
        {"alpha 128",
         [](auto& d, auto& s) {
             // Blue becomes (255 x 128) >> 8 = 127 and green 100 + ((-100 x 128) >> 8) = 50. The
             // fourth byte takes the source alpha.
             AlphaBlend(d, s, {0, 0, 1, 1, 0, 0});
         },
         Px(0, 100, 255, 0), Px(255, 0, 255, 128), Px(127, 50, 255, 128)},
        {"opacity -5 is 0",
         [](auto& d, auto& s) {
             OpacityBlend(d, s, {0, 0, 1, 1, 0, 0}, -5);
         },
         Px(9, 8, 7, 6), Px(200, 200, 200, 200), Px(9, 8, 7, 6)},
        {"opacity 300 is 255",
         [](auto& d, auto& s) {
             // After clamping, green is (100 x 255) >> 8 = 99 and red (1 x 255) >> 8 = 0: full
             // opacity still falls one short of the source. The fourth byte keeps its 6.
             OpacityBlend(d, s, {0, 0, 1, 1, 0, 0}, 300);
         },
         Px(0, 0, 0, 6), Px(255, 100, 1, 200), Px(254, 99, 0, 6)},
        {"alpha-opacity",
         [](auto& d, auto& s) {
             // The two weights combine first, (255 x 128) >> 8 = 127, which also becomes the
             // fourth byte. The colour is then (255 x 127) >> 8 = 126.
             AlphaOpacityBlend(d, s, {0, 0, 1, 1, 0, 0}, 128);
         },
         Px(0, 0, 0, 0), Px(255, 255, 255, 255), Px(126, 126, 126, 127)},
        {"alpha-opacity 255 is alpha",
         [](auto& d, auto& s) {
             // 400 is clamped to 255, and the alpha is then used unscaled. Scaling it would give a
             // weight of 254 and a colour of 253 instead of 254.
             AlphaOpacityBlend(d, s, {0, 0, 1, 1, 0, 0}, 400);
         },
         Px(0, 0, 0, 0), Px(255, 255, 255, 255), Px(254, 254, 254, 255)},
        {"add saturates, X kept",
         [](auto& d, auto& s) {
             AddBlend(d, s, {0, 0, 1, 1, 0, 0});
         },
         Px(200, 1, 0, 7), Px(100, 2, 0, 200), Px(255, 3, 0, 7)},
        {"colour mask",
         [](auto& d, auto& s) {
             // The source supplies just its alpha of 128; its colours 1, 2, 3 have no effect. The
             // mask colour has red in its low byte, so red rises to 127 while green is halved.
             ColourMask(d, s, {0, 0, 1, 1, 0, 0}, 0x0000FF);
         },
         Px(0, 100, 0, 7), Px(1, 2, 3, 128), Px(0, 50, 127, 7)},
    };
    for (const Case& c : cases) {
        for (const int* flag : {&kOff, &kOn}) {  // width 1 takes the plain path either way
            CBuffer d = MakeImage(1, 1, flag, [&](int, int) { return c.d; });
            CBuffer s = MakeImage(1, 1, flag, [&](int, int) { return c.s; });
            c.op(d, s);
            EXPECT_EQ(*d.Pixel(0, 0), c.expect) << c.what;
        }
    }
}

// With the flag on and an even width, the opacity and add forms treat the fourth byte like a
// colour, where the plain forms keep the destination's.
TEST(Blit, VectorFormsBlendAllFourBytes) {
    CBuffer d = MakeImage(2, 1, &kOn, [](int, int) { return Px(0, 0, 0, 0); });
    CBuffer s = MakeImage(2, 1, &kOn, [](int, int) { return Px(200, 100, 255, 250); });
    // The opacity is halved to fit the 7-bit shift: 200 x 64 >> 7 = 100, 255 x 64 >> 7 = 127, and
    // the fourth byte 250 becomes 125.
    OpacityBlend(d, s, {0, 0, 2, 1, 0, 0}, 128);  // a = 64: v x 64 >> 7
    EXPECT_EQ(*d.Pixel(1, 0), Px(100, 50, 127, 125));
    // The blue sum 200 + 200 and the fourth-byte sum 200 + 250 both stop at 255. The plain form
    // would have left the fourth byte at 200.
    CBuffer d2 = MakeImage(2, 1, &kOn, [](int, int) { return Px(200, 0, 0, 200); });
    AddBlend(d2, s, {0, 0, 2, 1, 0, 0});
    EXPECT_EQ(*d2.Pixel(0, 0), Px(255, 100, 255, 255));
}

// ---- clipping, one table for every primitive

struct ClipCase {
    // The rectangle as the caller asks for it, before clipping: destination x and y, width and
    // height, then source x and y.
    BlitRect r;
    int expectX, expectW, expectSx;  // changed destination columns and their first source column
};

TEST(Blit, ClippingTablePerPrimitive) {
    // The two widths differ so that a case can be cut by one image alone: x = 35 with width 10
    // runs out of destination, source x = 45 with width 30 runs out of source.
    const int dw = 40, dh = 3, sw = 50, sh = 3;
    const ClipCase cases[] = {
        {{-10, 0, 30, 1, 0, 0}, 0, 20, 10},  // negative x: 20 columns from source column 10
        {{40, 0, 5, 1, 0, 0}, 0, 0, 0},      // x at the destination width: nothing
        {{35, 0, 10, 1, 0, 0}, 35, 5, 0},    // cut to the destination
        {{0, 0, 30, 1, 45, 0}, 0, 5, 45},    // cut to the source
        {{5, 0, 10, 1, -3, 0}, 8, 7, 0},     // negative source x moves the destination on
        {{0, 0, 0, 1, 0, 0}, 0, 0, 0},       // zero width
        {{0, -1, 5, 1, 0, 0}, 0, 0, 0},      // the one row lies above the image
        {{0, 3, 5, 1, 0, 0}, 0, 0, 0},       // and below it
    };
    std::vector<uint8_t> index(sw * sh), alpha(sw * sh, 255), palette(1024);
    // Indices run from 1 to 50 along each row and the palette maps an index to the same blue
    // value, so the palette primitives write what the image primitives copy.
    for (int i = 0; i < sw * sh; ++i) index[i] = static_cast<uint8_t>(1 + i % sw);
    for (int i = 0; i < 256; ++i) palette[i * 4] = static_cast<uint8_t>(i);
    BlendTables tables;
    const IndexImage idx{index.data(), alpha.data(), sw, sh, sw};
    // Each primitive writes source column c as blue value c + 1 (or an unmistakable change).
    const std::pair<const char*, std::function<void(const CBuffer&, const CBuffer&, BlitRect)>>
        prims[] = {
            {"copy", [](auto& d, auto& s, BlitRect r) { Copy(d, s, r); }},
            {"alpha", [](auto& d, auto& s, BlitRect r) { AlphaBlend(d, s, r); }},
            {"opacity", [](auto& d, auto& s, BlitRect r) { OpacityBlend(d, s, r, 256); }},
            {"alpha-opacity",
             [](auto& d, auto& s, BlitRect r) { AlphaOpacityBlend(d, s, r, 255); }},
            {"add", [](auto& d, auto& s, BlitRect r) { AddBlend(d, s, r); }},
            {"palette key",
             [&](auto& d, auto&, BlitRect r) { PaletteKey(d, idx, palette.data(), r); }},
            {"palette alpha",
             [&](auto& d, auto&, BlitRect r) {
                 PaletteAlpha(d, idx, palette.data(), tables.division.data(), r);
             }},
        };
    for (const auto& [name, op] : prims) {
        for (const ClipCase& c : cases) {
            CBuffer d = MakeImage(dw, dh, &kOff, [](int, int) { return Px(0, 0, 0, 0); });
            // The fourth byte of 255 gives the alpha forms full weight, and the off flag keeps all
            // the blends in plain arithmetic whatever width clipping leaves.
            CBuffer s =
                MakeImage(sw, sh, &kOff, [](int x, int) { return Px(x + 1, x + 1, x + 1, 255); });
            op(d, s, c.r);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    // Each case is one row high, so a changed pixel must lie in row r.y, and no
                    // pixel may change when that row is outside the image.
                    const bool inside = y == std::max(0, c.r.y) && c.r.y >= 0 && c.r.y < dh &&
                                        x >= c.expectX && x < c.expectX + c.expectW;
                    const int b = Byte(*d.Pixel(x, y), 0);
                    // In the first case destination column 3 expects 10 + 3 + 1 = 14, since ten
                    // source columns were lost on the left.
                    const int want = inside ? c.expectSx + (x - c.expectX) + 1 : 0;
                    // Plain alpha at 255 lands one below the source value.
                    ASSERT_TRUE(b == want || (inside && b == want - 1))
                        << name << " case x=" << c.r.x << " sx=" << c.r.sx << " at " << x << ","
                        << y << " got " << b << " want " << want;
                }
        }
    }
}

TEST(Blit, FillAndColourMaskClipToTheImage) {
    CBuffer d = MakeImage(4, 4, &kOn, [](int, int) { return Px(1, 1, 1, 9); });
    // The rectangle covers columns -2..1 and rows 3..7, of which two pixels are inside the image.
    // Fill also replaces the fourth byte, here 9, with 0.
    Fill(d, -2, 3, 4, 5, 0x112233);  // red 0x33, green 0x22, blue 0x11
    EXPECT_EQ(*d.Pixel(0, 3), Px(0x11, 0x22, 0x33, 0));
    EXPECT_EQ(*d.Pixel(1, 3), Px(0x11, 0x22, 0x33, 0));
    EXPECT_EQ(*d.Pixel(2, 3), Px(1, 1, 1, 9));
    EXPECT_EQ(*d.Pixel(0, 2), Px(1, 1, 1, 9));
    Fill(d, 0, 0, -1, 4, 0);  // negative size draws nothing
    EXPECT_EQ(*d.Pixel(0, 0), Px(1, 1, 1, 9));
}

// ---- scaling and averaging

TEST(Blit, ScaleTableRoundsAndHoldsTheLastIndex) {
    // Entry i is i x source / destination rounded half up: for 8 from 4 the exact values 0, 0.5,
    // 1, 1.5 give 0, 1, 1, 2. The last one, 3.5, would round to 4, past the source, and is held at
    // 3.
    EXPECT_EQ(ScaleTable(8, 4), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3}));
    EXPECT_EQ(ScaleTable(2, 4), (std::vector<int>{0, 2}));
    EXPECT_EQ(ScaleTable(3, 1), (std::vector<int>{0, 0, 0}));
}

TEST(Blit, ScaledDrawCopyAndBlendForms) {
    CBuffer s = MakeImage(4, 1, &kOn, [](int x, int) { return Px(x * 10, 0, 0, 128); });
    CBuffer d = MakeImage(10, 2, &kOn, [](int, int) { return Px(0, 0, 0, 77); });
    // The scale table belongs to the full width of 8, and clipping drops its first entry: 0 1 1 2
    // 2 3 3 3 becomes 1 1 2 2 3 3 3. A table rebuilt for 7 columns would shift the picture.
    ScaledDraw(d, -1, 0, 8, 2, s, 0, 0, 4, 1, false);  // column 0 clipped off
    const int want[] = {10, 10, 20, 20, 30, 30, 30};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Byte(*d.Pixel(i, 1), 0), want[i]) << i;
        EXPECT_EQ(Byte(*d.Pixel(i, 1), 3), 77) << "fourth byte left";
    }
    EXPECT_EQ(*d.Pixel(7, 0), Px(0, 0, 0, 77));
    CBuffer b = MakeImage(2, 1, &kOn, [](int, int) { return Px(100, 0, 0, 0); });
    // Reading starts at source column 2, so the second pixel blends 30: 100 + ((-70 x 128) >> 8) =
    // 65.
    ScaledDraw(b, 0, 0, 2, 1, s, 2, 0, 2, 1, true);  // 100 + ((20 - 100) x 128) >> 8 = 60
    EXPECT_EQ(Byte(*b.Pixel(0, 0), 0), 60);
    EXPECT_EQ(Byte(*b.Pixel(1, 0), 0), 65);
}

TEST(Blit, ZoomPicksTheAveragesForExactRatios) {
    // Tens tell the column and units the row, so a result shows which source pixels went into it.
    CBuffer s = MakeImage(8, 8, &kOn, [](int x, int y) { return Px(x * 10 + y, 0, 0, 0); });
    CBuffer d = MakeImage(4, 4, &kOn, [](int, int) { return Px(0, 0, 0, 5); });
    // 8 to 4 is an exact half, so each result averages a 2x2 block. The sum 22 / 4 is cut to 5,
    // and the destination's own fourth byte, also 5, is kept.
    ZoomDraw(d, 0, 0, 4, 4, s, 0, 0, 8, 8, true, false);
    // (0 + 10 + 1 + 11) / 4 = 5
    EXPECT_EQ(*d.Pixel(0, 0), Px(5, 0, 0, 5));
    ZoomDraw(d, 0, 0, 2, 2, s, 0, 0, 8, 8, true, false);
    // 4x4 block: x 0..30, y 0..3 -> (4 x 60 + 4 x 6) / 16 = 16
    EXPECT_EQ(*d.Pixel(0, 0), Px(16, 0, 0, 5));
    // Destination pixel (1, 1) maps to source (2, 2), whose value is 2 x 10 + 2 = 22.
    ZoomDraw(d, 0, 0, 4, 4, s, 0, 0, 8, 8, false, false);  // no averaging: nearest pixel
    EXPECT_EQ(*d.Pixel(1, 1), Px(22, 0, 0, 5));
}

TEST(Blit, PaletteAlphaUsesTheDivisionTable) {
    BlendTables tables;
    const uint8_t index[3] = {1, 1, 1}, alpha[3] = {0, 100, 255};
    std::vector<uint8_t> palette(1024);
    // Bytes 4 to 6 are the blue, green and red of palette entry 1, the index used by all three
    // pixels.
    palette[4] = 200, palette[5] = 0, palette[6] = 255;
    CBuffer d = MakeImage(3, 1, &kOn, [](int, int) { return Px(50, 50, 50, 9); });
    PaletteAlpha(d, {index, alpha, 3, 1, 3}, palette.data(), tables.division.data(),
                 {0, 0, 3, 1, 0, 0});
    // Alpha 0 leaves the pixel whole, its fourth byte included. The other two alphas set that byte
    // to 0.
    EXPECT_EQ(*d.Pixel(0, 0), Px(50, 50, 50, 9));
    // 155 x 50 / 255 = 30, 100 x 200 / 255 = 78; 100 x 255 / 255 = 100
    EXPECT_EQ(*d.Pixel(1, 0), Px(30 + 78, 30, 30 + 100, 0));
    // Dividing by 255 makes full alpha reproduce the palette colour exactly, where the shift by 8
    // in plain AlphaBlend ends one below it.
    EXPECT_EQ(*d.Pixel(2, 0), Px(200, 0, 255, 0));
}

// ---- changed rectangles

TEST(DrawRect, AddUnitesAndTakeStartsAfresh) {
    CDrawRect r;
    // The arguments are two positions followed by one size. Both positions are equal here, so this
    // call adds the same 5x5 rectangle to each of the two areas.
    r.Add(10, 10, 10, 10, 5, 5);
    r.Add(100, 100, 100, 100, 5, 5);
    Rect one, two;
    // Two separate squares come back as one enclosing area from 10 to 100 + 5 = 105, and taking it
    // leaves the record empty.
    r.Take(one, two);
    EXPECT_EQ(one.x, 10);
    EXPECT_EQ(one.y, 10);
    EXPECT_EQ(one.Right(), 105);
    EXPECT_EQ(one.Bottom(), 105);
    EXPECT_FALSE(r.Valid());
    // The positions now differ, which shows where each goes: the second pair (1, 2) comes out in
    // `one`, the first pair (50, 60) in `two`.
    r.Add(50, 60, 1, 2, 3, 4);
    r.Take(one, two);
    EXPECT_EQ(one.x, 1);
    // 1 + 3 = 4. Had the earlier area survived the Take, this edge would still be 105.
    EXPECT_EQ(one.Right(), 4);
    EXPECT_EQ(two.x, 50);
    EXPECT_EQ(two.Bottom(), 64);
}

}  // namespace
}  // namespace qor
