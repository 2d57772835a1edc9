// SSE2 and AVX2 row kernels, byte-identical to the scalar references. The AVX2 functions carry
// their own target attribute so the rest of the program stays baseline x86-64; this file uses no
// standard-library inline code, which would otherwise be compiled for AVX2 and shared.
#include "graphics/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// Processes rows up to eight pixels at a time and passes the pixels that do not fill a vector to a
// narrower function: AVX2 loops hand theirs to the SSE2 ones, or to the scalar ones for palette
// and scaling rows, and SSE2 loops to the scalar table. One macro, expanded for each vector width,
// supplies the plain blend and the blend row loop; the vector-form blends are written per width
// and plugged into that loop as template arguments. Loads and stores are of the unaligned kind, so
// a row may start at any pixel. The tables at the end publish the functions.
#define QOR_AVX2 __attribute__((target("avx2")))
// The helpers carry the same target as their callers, because the compiler refuses to inline an
// AVX2 function into one that is not built for AVX2.
#define QOR_INLINE_AVX2 static inline __attribute__((always_inline, target("avx2")))
#define QOR_INLINE static inline __attribute__((always_inline))

namespace qor::blit {

namespace {

// The colour mask is computed as (d x (256 - w) + c x w) >> 8 in unpacked 16-bit lanes, which
// equals d + ((c - d) x w) >> 8: the sum never leaves 0..65280, so the unsigned lanes are exact.

// ---------------------------------------------------------------- SSE2

QOR_INLINE __m128i Lo16(__m128i v) {
    // Interleaving with zero bytes widens the low eight bytes, two pixels, to unsigned 16-bit
    // lanes; Hi16 does the same for the other two.
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
QOR_INLINE __m128i Hi16(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
QOR_INLINE __m128i Alpha16(__m128i v16) {
    // The selector 0xFF picks lane 3 of each group of four, so a widened pixel B, G, R, A becomes
    // A, A, A, A.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v16, 0xFF), 0xFF);
}
QOR_INLINE __m128i Mix16(__m128i d, __m128i s, __m128i w, __m128i k, int shift) {
    // Callers pass k = 256, the sum of both weights. With d = 100, s = 200 and w = 64 the sum is
    // 19200 + 12800 = 32000, and 32000 >> 8 = 125, as the reference gives. The shift must be the
    // logical one, since sums above 32767 would count as negative in a signed lane.
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k, w)), _mm_mullo_epi16(s, w));
    return _mm_srl_epi16(sum, _mm_cvtsi32_si128(shift));
}

// Lane masks: the colour lanes of a pixel in 16-bit lanes, and its fourth byte.
QOR_INLINE __m128i Colour16() {
    // The arguments run from the highest lane down, so the zeros fall on lanes 7 and 3, the fourth
    // bytes of the two pixels.
    return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
}
QOR_INLINE __m128i Fourth8() {
    // On this little-endian target the fourth byte in memory is the top byte of the 32-bit value.
    return _mm_set1_epi32(static_cast<int>(0xFF000000u));
}

// How far ahead of the blend loops the memory is asked for, in bytes.
constexpr int kAhead = 512;

// Kinds of weight.
enum class Weight { Alpha, Opacity, AlphaOpacity };

// The plain form works on the even bytes (B, R) and the odd bytes (G, X) of each pixel as two sets
// of 16-bit lanes, so no unpacking is needed. The sum d << 8 + (s - d) x w is formed modulo 2^16:
// its true value d x (256 - w) + s x w lies in 0..65280, so the wrapped lanes hold it exactly and
// the logical shift back gives the reference's arithmetic-shift result.
#define QOR_BLEND_KERNELS(P, S, T, N, ATTR, INL, SFX)                                              \
    INL T Mix##SFX(T d, T s, T we, T wo) {                                                         \
        const T m = P##_set1_epi16(0x00FF);                                                        \
        const T de = P##_and_##S(d, m), dodd = P##_srli_epi16(d, 8);                               \
        const T se = P##_and_##S(s, m), sodd = P##_srli_epi16(s, 8);                               \
        const T re = P##_srli_epi16(                                                               \
            P##_add_epi16(P##_slli_epi16(de, 8), P##_mullo_epi16(P##_sub_epi16(se, de), we)), 8);  \
        const T ro = P##_srli_epi16(P##_add_epi16(P##_slli_epi16(dodd, 8),                         \
                                                  P##_mullo_epi16(P##_sub_epi16(sodd, dodd), wo)), \
                                    8);                                                            \
        return P##_or_##S(re, P##_slli_epi16(ro, 8));                                              \
    }                                                                                              \
    template <Weight W>                                                                            \
    INL T PlainBlend##SFX(T d, T s, int opacity) {                                                 \
        if constexpr (W == Weight::Opacity) {                                                      \
            /* the fourth byte's weight is 0: it stays */                                          \
            return Mix##SFX(d, s, P##_set1_epi16(static_cast<short>(opacity)),                     \
                            P##_set1_epi32(opacity));                                              \
        } else {                                                                                   \
            const T a32 = P##_srli_epi32(s, 24);                                                   \
            T w = P##_or_##S(a32, P##_slli_epi32(a32, 16));                                        \
            if constexpr (W == Weight::AlphaOpacity)                                               \
                w = P##_srli_epi16(                                                                \
                    P##_mullo_epi16(w, P##_set1_epi16(static_cast<short>(opacity))), 8);           \
            /* the fourth byte becomes the weight itself */                                        \
            return P##_or_##S(P##_and_##S(Mix##SFX(d, s, w, w), P##_set1_epi32(0x00FFFFFF)),       \
                              P##_slli_epi32(w, 24));                                              \
        }                                                                                          \
    }                                                                                              \
    /* Px blends one vector of pixels; two vectors a step keep both multipliers busy, and the */   \
    /* lines a few steps ahead are asked for early, as the arithmetic leaves the memory idle */    \
    template <T (*Px)(T, T, int)>                                                                  \
    INL void BlendRow##SFX(uint8_t* d, const uint8_t* s, int n, int opacity,                       \
                           void (*tail)(uint8_t*, const uint8_t*, int, int)) {                     \
        int i = 0;                                                                                 \
        for (; i + 2 * N <= n; i += 2 * N) {                                                       \
            _mm_prefetch(reinterpret_cast<const char*>(s + i * 4 + kAhead), _MM_HINT_T0);          \
            _mm_prefetch(reinterpret_cast<const char*>(d + i * 4 + kAhead), _MM_HINT_T0);          \
            const T s0 = P##_loadu_##S(reinterpret_cast<const T*>(s + i * 4));                     \
            const T s1 = P##_loadu_##S(reinterpret_cast<const T*>(s + i * 4 + N * 4));             \
            const T d0 = P##_loadu_##S(reinterpret_cast<const T*>(d + i * 4));                     \
            const T d1 = P##_loadu_##S(reinterpret_cast<const T*>(d + i * 4 + N * 4));             \
            P##_storeu_##S(reinterpret_cast<T*>(d + i * 4), Px(d0, s0, opacity));                  \
            P##_storeu_##S(reinterpret_cast<T*>(d + i * 4 + N * 4), Px(d1, s1, opacity));          \
        }                                                                                          \
        for (; i + N <= n; i += N) {                                                               \
            const T sv = P##_loadu_##S(reinterpret_cast<const T*>(s + i * 4));                     \
            const T dv = P##_loadu_##S(reinterpret_cast<const T*>(d + i * 4));                     \
            P##_storeu_##S(reinterpret_cast<T*>(d + i * 4), Px(dv, sv, opacity));                  \
        }                                                                                          \
        if (i < n) tail(d + i * 4, s + i * 4, n - i, opacity);                                     \
    }

// Makes the four-pixel versions, whose main loop takes eight pixels a step: a row of 13 runs one
// double step, one single step and a tail of 1. The wrapped sum in numbers: d = 100, s = 50 and w
// = 200 give 25600 - 10000 = 15600, and 15600 >> 8 = 60, the same as 100 + (-10000 >> 8). Near the
// end of a row the prefetches point past it, which is allowed because a prefetch is only a hint
// and does not fault.
QOR_BLEND_KERNELS(_mm, si128, __m128i, 4, , QOR_INLINE, Sse2)

// The vector form without byte shuffles (h the halved weight): the even bytes (B, R) as
// d + ((s - d) x h) >> 7 in 16-bit lanes; the odd bytes (G, X) left in the high half of their
// lanes, where the unsigned high products of d << 8 and s << 8 with h << 9 are d x 2h and s x 2h
// exactly, so (d << 8) + s x 2h - d x 2h is twice 128d + h(s - d) and its high byte the result.
template <Weight W>
QOR_INLINE __m128i VectorBlendSse2(__m128i d, __m128i s, int opacity) {
    __m128i h9;  // h << 9 in both lanes of each pixel
    if constexpr (W == Weight::Opacity) {
        // Halving comes first, so the lowest bit of the opacity is lost as in the reference: 201
        // becomes 100, stored as 51200. The cast to short keeps the bits, and the later steps read
        // them as unsigned.
        h9 = _mm_set1_epi16(static_cast<short>((opacity >> 1) << 9));
    } else {
        __m128i w;  // the weight in the high byte of each pixel's upper lane
        if constexpr (W == Weight::Alpha) {
            // The alpha already sits in the top byte of the pixel; the colour bytes below it are
            // masked off further down.
            w = s;
        } else {
            // The product is at most 65025 and fits the low lane. Moving it up by 16 puts its high
            // byte, (alpha x opacity) >> 8, into the top byte of the pixel.
            w = _mm_slli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), _mm_set1_epi32(opacity)), 16);
        }
        // Clearing the lowest bit of the weight byte halves and doubles it in one step: 201
        // becomes 200, and 200 << 8 is the same lane value as 100 << 9.
        const __m128i u = _mm_and_si128(w, _mm_set1_epi32(static_cast<int>(0xFE000000u)));
        // Copies the weight to the lower lane, so that G uses the same one as the fourth byte.
        h9 = _mm_or_si128(u, _mm_srli_epi32(u, 16));
    }
    const __m128i even = _mm_set1_epi16(0x00FF), odd = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i de = _mm_and_si128(d, even), se = _mm_and_si128(s, even);
    // The difference is within 255 either way and h is at most 127, so the product stays within
    // 32385 and fits a signed lane. The shift must be arithmetic because the difference can be
    // negative.
    const __m128i re = _mm_add_epi16(
        de, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(se, de), _mm_srli_epi16(h9, 9)), 7));
    const __m128i dodd = _mm_and_si128(d, odd), sodd = _mm_and_si128(s, odd);
    // With d = 100, s = 200 and h = 64 this is 25600 + 25600 - 12800 = 38400, whose high byte is
    // 150, the same as 100 + (6400 >> 7). The lanes may wrap on the way, but the final value fits.
    const __m128i ro =
        _mm_sub_epi16(_mm_add_epi16(dodd, _mm_mulhi_epu16(sodd, h9)), _mm_mulhi_epu16(dodd, h9));
    // The even lanes hold 0..255 and need no mask; the odd lanes still carry fraction bits in
    // their low byte, which would spoil B and R if merged.
    return _mm_or_si128(re, _mm_and_si128(ro, odd));
}

// Tails reuse the scalar references through the table (same arithmetic, so same bytes).
void TailAlphaPlain(uint8_t* d, const uint8_t* s, int n, int) {
    // The unnamed parameter is there to fit the tail pointer of BlendRowSse2; the alpha form has
    // no opacity to pass on.
    kScalar.alphaPlain(d, s, n);
}
void TailAlphaVector(uint8_t* d, const uint8_t* s, int n, int) {
    kScalar.alphaVector(d, s, n);
}

// The 0 given as opacity is not read, since Weight::Alpha takes its weight from the source pixels.
void AlphaPlainSse2(uint8_t* d, const uint8_t* s, int n) {
    BlendRowSse2<PlainBlendSse2<Weight::Alpha>>(d, s, n, 0, TailAlphaPlain);
}
void AlphaVectorSse2(uint8_t* d, const uint8_t* s, int n) {
    BlendRowSse2<VectorBlendSse2<Weight::Alpha>>(d, s, n, 0, TailAlphaVector);
}
// The scalar opacity kernels already have the signature of a tail, so they are passed without an
// adapter.
void OpacityPlainSse2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowSse2<PlainBlendSse2<Weight::Opacity>>(d, s, n, op, kScalar.opacityPlain);
}
void OpacityVectorSse2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowSse2<VectorBlendSse2<Weight::Opacity>>(d, s, n, op, kScalar.opacityVector);
}
void AlphaOpacityPlainSse2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowSse2<PlainBlendSse2<Weight::AlphaOpacity>>(d, s, n, op, kScalar.alphaOpacityPlain);
}
void AlphaOpacityVectorSse2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowSse2<VectorBlendSse2<Weight::AlphaOpacity>>(d, s, n, op, kScalar.alphaOpacityVector);
}

template <bool Vector>
QOR_INLINE void AddRowSse2(uint8_t* d, const uint8_t* s, int n) {
    // In the plain form the source's fourth byte is masked to 0 before the addition, which leaves
    // the destination's fourth byte as it was.
    const __m128i keep = Vector ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        // The saturating add stops at 255 as Clamp255 does: 200 + 100 gives 255 and not 44.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_adds_epu8(dv, _mm_and_si128(sv, keep)));
    }
    if (i < n) (Vector ? kScalar.addVector : kScalar.addPlain)(d + i * 4, s + i * 4, n - i);
}
void AddPlainSse2(uint8_t* d, const uint8_t* s, int n) {
    AddRowSse2<false>(d, s, n);
}
void AddVectorSse2(uint8_t* d, const uint8_t* s, int n) {
    AddRowSse2<true>(d, s, n);
}

void ColourMaskSse2(uint8_t* d, const uint8_t* s, int n, uint32_t bgr) {
    // The colour is widened once and holds two equal pixels, so the same vector serves the low and
    // the high half.
    const __m128i c16 = Lo16(_mm_set1_epi32(static_cast<int>(bgr & 0xFFFFFF)));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i k = _mm_set1_epi16(256);
        // Colour16 clears the weight of the fourth lane, where the mix then gives d x 256 >> 8 =
        // d, so that byte is kept.
        const __m128i lo = Mix16(Lo16(dv), c16, _mm_and_si128(Alpha16(Lo16(sv)), Colour16()), k, 8);
        const __m128i hi = Mix16(Hi16(dv), c16, _mm_and_si128(Alpha16(Hi16(sv)), Colour16()), k, 8);
        // The lanes are already within 0..255, so the saturation of the pack changes nothing, and
        // low before high restores the pixel order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_packus_epi16(lo, hi));
    }
    if (i < n) kScalar.colourMask(d + i * 4, s + i * 4, n - i, bgr);
}

void FillSse2(uint8_t* d, int n, uint32_t pixel) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), v);
    // At most three pixels remain here, and both the pointer and the count move on by the pixels
    // already written.
    if (i < n) kScalar.fill(d + i * 4, n - i, pixel);
}

// Keeps the destination's fourth bytes under freshly averaged colour bytes.
QOR_INLINE __m128i KeepFourth(__m128i fresh, __m128i old) {
    // andnot inverts its first operand, so the mask has to come first; swapping the two would keep
    // the wrong bytes.
    return _mm_or_si128(_mm_andnot_si128(Fourth8(), fresh), _mm_and_si128(old, Fourth8()));
}

void HalfDownSse2(uint8_t* d, const uint8_t* s, int sp, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        // One step reads 16 bytes, four source pixels, from each of two rows and makes two
        // destination pixels; hence i x 8 on the source side and i x 4 on the other.
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 8));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 8 + sp));
        const __m128i lo = _mm_add_epi16(Lo16(r0), Lo16(r1));  // source pixels 0, 1
        const __m128i hi = _mm_add_epi16(Hi16(r0), Hi16(r1));  // source pixels 2, 3
        // The low halves hold source pixels 0 and 2, the high halves 1 and 3, so the addition
        // pairs 0 with 1 and 2 with 3. A lane reaches at most 4 x 255 = 1020.
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
        const __m128i px = _mm_packus_epi16(_mm_srli_epi16(sum, 2), _mm_setzero_si128());
        // Loads and stores just the 8 bytes of the two pixels made, so the step does not reach
        // past them in the destination.
        const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i * 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i * 4), KeepFourth(px, old));
    }
    if (i < n) kScalar.halfDown(d + i * 4, s + i * 8, sp, n - i);
}

void QuarterDownSse2(uint8_t* d, const uint8_t* s, int sp, int n) {
    // One destination pixel uses a full 16-byte load from each of four rows, so there is no
    // remainder and no tail.
    for (int i = 0; i < n; ++i) {
        __m128i sum = _mm_setzero_si128();
        for (int y = 0; y < 4; ++y) {
            const __m128i r =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 16 + y * sp));
            // Adds source pixels 0 and 2 in one half and 1 and 3 in the other; the halves are
            // joined after the last row.
            sum = _mm_add_epi16(sum, _mm_add_epi16(Lo16(r), Hi16(r)));
        }
        // Folds the upper two-pixel sum onto the lower. Sixteen samples reach at most 4080, far
        // below the lane limit, so the sum is exact before the shift by 4.
        sum = _mm_add_epi16(sum, _mm_unpackhi_epi64(sum, sum));
        const __m128i px = _mm_packus_epi16(_mm_srli_epi16(sum, 4), _mm_setzero_si128());
        int oldBytes;
        // Copies exactly one pixel whatever its alignment; the builtin needs no library header.
        __builtin_memcpy(&oldBytes, d + i * 4, 4);
        const __m128i old = _mm_cvtsi32_si128(oldBytes);
        const int out = _mm_cvtsi128_si32(KeepFourth(px, old));
        __builtin_memcpy(d + i * 4, &out, 4);
    }
}

// ---------------------------------------------------------------- AVX2

QOR_INLINE_AVX2 __m256i Lo16x(__m256i v) {
    // The 256-bit unpack works inside each 128-bit half, so of eight pixels this widens 0, 1, 4
    // and 5, and Hi16x widens 2, 3, 6 and 7. A pack of the two works by halves as well and puts
    // the pixels back in order.
    return _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
}
QOR_INLINE_AVX2 __m256i Hi16x(__m256i v) {
    return _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}
QOR_INLINE_AVX2 __m256i Alpha16x(__m256i v16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v16, 0xFF), 0xFF);
}
QOR_INLINE_AVX2 __m256i Mix16x(__m256i d, __m256i s, __m256i w, __m256i k, int shift) {
    // The same sum as Mix16 with its 65280 limit, so k must again be 256 and w at most 255.
    const __m256i sum =
        _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k, w)), _mm256_mullo_epi16(s, w));
    return _mm256_srl_epi16(sum, _mm_cvtsi32_si128(shift));
}
QOR_INLINE_AVX2 __m256i Colour16x() {
    // Three lanes of ones and a zero lane for each widened pixel, the counterpart of Colour16.
    return _mm256_set1_epi64x(static_cast<long long>(0x0000FFFFFFFFFFFFull));
}

// Makes the eight-pixel versions. A double step covers 64 bytes, so kAhead lies eight steps in
// front, against sixteen for SSE2. The arithmetic stays within its lanes, so the split into
// 128-bit halves does not show in the result.
QOR_BLEND_KERNELS(_mm256, si256, __m256i, 8, , QOR_INLINE_AVX2, Avx2)

// The vector form as one multiply-add per byte pair. With d and s biased to signed bytes (x - 128)
// and the unsigned weights (128 - h, h), the pair sum is 128d + h(s - d) - 16384, inside the signed
// 16-bit range, so it never saturates; its arithmetic shift by 7 is the reference's
// d + ((s - d) x h) >> 7 minus 128, which packs back into a signed byte and loses the bias again.
template <Weight W>
QOR_INLINE_AVX2 __m256i VectorBlendAvx2(__m256i d, __m256i s, int opacity) {
    // Flipping the top bit of a byte subtracts 128 when the result is read as signed; flipping it
    // again at the end adds the 128 back.
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    __m256i h;  // the halved weight in all four bytes of its pixel
    if constexpr (W == Weight::Opacity) {
        h = _mm256_set1_epi8(static_cast<char>(opacity >> 1));
    } else {
        // h in the first byte of each pixel, then spread over the pixel
        __m256i first = _mm256_srli_epi32(s, 25);
        // The single shift by 9 stands for the reference's >> 8 followed by >> 1. The product is
        // at most 65025, so it fits the unsigned lane.
        if constexpr (W == Weight::AlphaOpacity)
            first = _mm256_srli_epi16(
                _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), _mm256_set1_epi32(opacity)), 9);
        // Shuffle indices count within each 128-bit half, which is why the pattern 0, 4, 8, 12
        // appears twice.
        h = _mm256_shuffle_epi8(
            first, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0,
                                    4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    }
    // h is at most 127, so 128 - h lies in 1..128 and fits an unsigned byte. Both weights add up
    // to 128, which the shift by 7 divides out.
    const __m256i keep = _mm256_sub_epi8(bias, h);
    const __m256i db = _mm256_xor_si256(d, bias), sb = _mm256_xor_si256(s, bias);
    // maddubs reads its first operand as unsigned and its second as signed, so weights and pixels
    // must not change places. With d = 100, s = 200 and h = 64 the biased bytes are -28 and 72,
    // the sum is 2816, and 2816 >> 7 = 22, which becomes 150 once the bias is removed.
    const __m256i lo =
        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(keep, h), _mm256_unpacklo_epi8(db, sb));
    const __m256i hi =
        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(keep, h), _mm256_unpackhi_epi8(db, sb));
    // The shifted values lie in -128..127, so the pack does not saturate; unpack and pack both
    // work by halves, so no permute is needed.
    return _mm256_xor_si256(_mm256_packs_epi16(_mm256_srai_epi16(lo, 7), _mm256_srai_epi16(hi, 7)),
                            bias);
}

void TailAlphaPlainSse2(uint8_t* d, const uint8_t* s, int n, int) {
    // Drops the opacity as the scalar adapters do, so the SSE2 row can serve as a tail.
    AlphaPlainSse2(d, s, n);
}
void TailAlphaVectorSse2(uint8_t* d, const uint8_t* s, int n, int) {
    AlphaVectorSse2(d, s, n);
}

// Of 23 pixels, 16 go through the double step here; the SSE2 tail then takes 4 and its own scalar
// tail the last 3.
QOR_AVX2 void AlphaPlainAvx2(uint8_t* d, const uint8_t* s, int n) {
    BlendRowAvx2<PlainBlendAvx2<Weight::Alpha>>(d, s, n, 0, TailAlphaPlainSse2);
}
QOR_AVX2 void AlphaVectorAvx2(uint8_t* d, const uint8_t* s, int n) {
    BlendRowAvx2<VectorBlendAvx2<Weight::Alpha>>(d, s, n, 0, TailAlphaVectorSse2);
}
QOR_AVX2 void OpacityPlainAvx2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowAvx2<PlainBlendAvx2<Weight::Opacity>>(d, s, n, op, OpacityPlainSse2);
}
QOR_AVX2 void OpacityVectorAvx2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowAvx2<VectorBlendAvx2<Weight::Opacity>>(d, s, n, op, OpacityVectorSse2);
}
QOR_AVX2 void AlphaOpacityPlainAvx2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowAvx2<PlainBlendAvx2<Weight::AlphaOpacity>>(d, s, n, op, AlphaOpacityPlainSse2);
}
QOR_AVX2 void AlphaOpacityVectorAvx2(uint8_t* d, const uint8_t* s, int n, int op) {
    BlendRowAvx2<VectorBlendAvx2<Weight::AlphaOpacity>>(d, s, n, op, AlphaOpacityVectorSse2);
}

template <bool Vector>
QOR_INLINE_AVX2 void AddRowAvx2(uint8_t* d, const uint8_t* s, int n) {
    // Chooses whether the fourth byte takes part in the sum, as in AddRowSse2.
    const __m256i keep = Vector ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4),
                            _mm256_adds_epu8(dv, _mm256_and_si256(sv, keep)));
    }
    if (i < n) (Vector ? AddVectorSse2 : AddPlainSse2)(d + i * 4, s + i * 4, n - i);
}
QOR_AVX2 void AddPlainAvx2(uint8_t* d, const uint8_t* s, int n) {
    AddRowAvx2<false>(d, s, n);
}
QOR_AVX2 void AddVectorAvx2(uint8_t* d, const uint8_t* s, int n) {
    AddRowAvx2<true>(d, s, n);
}

QOR_AVX2 void ColourMaskAvx2(uint8_t* d, const uint8_t* s, int n, uint32_t bgr) {
    // The colour is the same in every pixel, so one vector fits both unpacked parts despite their
    // uneven pixel order.
    const __m256i c16 = Lo16x(_mm256_set1_epi32(static_cast<int>(bgr & 0xFFFFFF)));
    const __m256i k = _mm256_set1_epi16(256);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // A cleared weight in the fourth lane keeps the destination's X, as in the SSE2 version.
        const __m256i lo =
            Mix16x(Lo16x(dv), c16, _mm256_and_si256(Alpha16x(Lo16x(sv)), Colour16x()), k, 8);
        const __m256i hi =
            Mix16x(Hi16x(dv), c16, _mm256_and_si256(Alpha16x(Hi16x(sv)), Colour16x()), k, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), _mm256_packus_epi16(lo, hi));
    }
    if (i < n) ColourMaskSse2(d + i * 4, s + i * 4, n - i, bgr);
}

QOR_AVX2 void FillAvx2(uint8_t* d, int n, uint32_t pixel) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), v);
    // Up to seven pixels are left, of which FillSse2 stores four at once if it can.
    if (i < n) FillSse2(d + i * 4, n - i, pixel);
}

QOR_AVX2 void HalfDownAvx2(uint8_t* d, const uint8_t* s, int sp, int n) {
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Eight source pixels from each of two rows make four destination pixels.
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 8));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 8 + sp));
        const __m256i lo = _mm256_add_epi16(Lo16x(r0), Lo16x(r1));  // pixels 0,1 | 4,5
        const __m256i hi = _mm256_add_epi16(Hi16x(r0), Hi16x(r1));  // pixels 2,3 | 6,7
        // After this addition the lower 128-bit half holds destination pixels 0 and 1 and the
        // upper one 2 and 3.
        const __m256i sum =
            _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
        // Packing against zero works by halves, so the finished pixels land in 64-bit quarters 0
        // and 2 with zeros between them.
        const __m256i packed =
            _mm256_packus_epi16(_mm256_srli_epi16(sum, 2), _mm256_setzero_si256());
        // The selector 0x08 moves quarters 0 and 2 side by side into the low 128 bits; without it
        // pixels 2 and 3 would be lost in the cast.
        const __m128i px = _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i f = _mm256_castsi256_si128(fourth);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_or_si128(_mm_andnot_si128(f, px), _mm_and_si128(old, f)));
    }
    // At most three destination pixels remain; the source moves on by eight bytes for each one
    // done.
    if (i < n) HalfDownSse2(d + i * 4, s + i * 8, sp, n - i);
}

QOR_INLINE_AVX2 __m256i Low3Bytes() {
    return _mm256_set1_epi32(0x00FFFFFF);
}

QOR_AVX2 void PaletteKeyAvx2(uint8_t* d, const uint8_t* index, const uint8_t* palette, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i idx =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(index + i)));
        // The scale of 4 turns an index into the byte offset of its entry, so index 255 reads
        // bytes 1020 to 1023. The mask clears the entry's fourth byte, which makes the stored one
        // 0.
        const __m256i pal = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(palette), idx, 4), Low3Bytes());
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // Lanes with index 0 become all ones and take the old pixel in the blend below. Entry 0 is
        // fetched all the same, so the palette memory must include it.
        const __m256i keep = _mm256_cmpeq_epi32(idx, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4),
                            _mm256_blendv_epi8(pal, dv, keep));
    }
    if (i < n) kScalar.paletteKey(d + i * 4, index + i, palette, n - i);
}

// v x a / 255 for v x a in 0..65025, exactly as the division table holds it.
QOR_INLINE_AVX2 __m256i Div255(__m256i x) {
    // Computes (x + 1 + (x >> 8)) >> 8 without a division: 254 gives 0, 255 gives 1, and 65025
    // gives 65280 >> 8 = 255. That largest sum still fits the unsigned lane.
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

QOR_INLINE_AVX2 __m256i KeepTake(__m256i d, __m256i p, __m256i keep, __m256i take) {
    // The weights add up to 255 and both quotients round down, so the sum is at most 255 and
    // cannot spill into the neighbouring byte when the lanes are merged.
    return _mm256_add_epi16(Div255(_mm256_mullo_epi16(d, keep)),
                            Div255(_mm256_mullo_epi16(p, take)));
}

QOR_AVX2 void PaletteAlphaAvx2(uint8_t* d, const uint8_t* index, const uint8_t* alpha,
                               const uint8_t* palette, const uint8_t* division, int n) {
    // The loop computes its quotients with Div255 and leaves the division table to the scalar
    // tail, so the two parts of a row agree only while the table holds v x a / 255 rounded down.
    const __m256i m = _mm256_set1_epi16(0x00FF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i idx =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(index + i)));
        const __m256i a32 =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)));
        const __m256i p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(palette), idx, 4);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // Repeats the alpha in both lanes of its pixel, since the even and the odd bytes are mixed
        // in separate vectors.
        const __m256i a = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
        const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
        // Alpha 255 needs no branch as in the scalar code: the kept part becomes 0 and the taken
        // part is the palette byte itself.
        const __m256i re = KeepTake(_mm256_and_si256(dv, m), _mm256_and_si256(p, m), na, a);
        const __m256i ro = KeepTake(_mm256_srli_epi16(dv, 8), _mm256_srli_epi16(p, 8), na, a);
        const __m256i mixed =
            _mm256_and_si256(_mm256_or_si256(re, _mm256_slli_epi16(ro, 8)), Low3Bytes());
        // Alpha 0 would leave the colours unchanged but clear the fourth byte, so those pixels are
        // taken whole from the destination.
        const __m256i keep = _mm256_cmpeq_epi32(a32, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4),
                            _mm256_blendv_epi8(mixed, dv, keep));
    }
    if (i < n) kScalar.paletteAlpha(d + i * 4, index + i, alpha + i, palette, division, n - i);
}

template <bool Blend>
QOR_INLINE_AVX2 void ScaledRowAvx2(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i off = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + i));
        // The offsets are already in bytes, hence the scale of 1; each lane reads the four bytes
        // of one source pixel.
        const __m256i s = _mm256_i32gather_epi32(reinterpret_cast<const int*>(srow), off, 1);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // The plain blend puts its weight into the fourth byte, and a copy brings the source's;
        // the masked blend below restores the destination's in both cases.
        const __m256i colour = Blend ? PlainBlendAvx2<Weight::Alpha>(dv, s, 0) : s;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4),
                            _mm256_blendv_epi8(colour, dv, fourth));
    }
    // srow is not moved on, because the offsets count from the start of the source row; only the
    // destination and the offset list advance.
    if (i < n)
        (Blend ? kScalar.scaledBlend : kScalar.scaledCopy)(d + i * 4, srow, offsets + i, n - i);
}
QOR_AVX2 void ScaledCopyAvx2(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    ScaledRowAvx2<false>(d, srow, offsets, n);
}
QOR_AVX2 void ScaledBlendAvx2(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    ScaledRowAvx2<true>(d, srow, offsets, n);
}

// The scalar functions are local to their own file and reachable only through kScalar. Reading
// that table inside the call, and not while kSse2 is built, keeps kSse2 free of any start-up order
// between the files.
void PaletteKeyScalar(uint8_t* d, const uint8_t* index, const uint8_t* palette, int n) {
    kScalar.paletteKey(d, index, palette, n);
}
void PaletteAlphaScalar(uint8_t* d, const uint8_t* index, const uint8_t* alpha,
                        const uint8_t* palette, const uint8_t* division, int n) {
    kScalar.paletteAlpha(d, index, alpha, palette, division, n);
}
void ScaledCopyScalar(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    kScalar.scaledCopy(d, srow, offsets, n);
}
void ScaledBlendScalar(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    kScalar.scaledBlend(d, srow, offsets, n);
}

}  // namespace

// Filled by position in the order of the struct's members; the last four entries forward to the
// scalar kernels.
const RowKernels kSse2 = {AlphaPlainSse2,    AlphaVectorSse2,       OpacityPlainSse2,
                          OpacityVectorSse2, AlphaOpacityPlainSse2, AlphaOpacityVectorSse2,
                          AddPlainSse2,      AddVectorSse2,         ColourMaskSse2,
                          FillSse2,          HalfDownSse2,          QuarterDownSse2,
                          PaletteKeyScalar,  PaletteAlphaScalar,    ScaledCopyScalar,
                          ScaledBlendScalar};

// The 4x4 average uses the SSE2 function here as well. Building this table executes no AVX2
// instruction, only calls through it do, so it can exist on any x86-64 processor.
const RowKernels kAvx2 = {AlphaPlainAvx2,    AlphaVectorAvx2,       OpacityPlainAvx2,
                          OpacityVectorAvx2, AlphaOpacityPlainAvx2, AlphaOpacityVectorAvx2,
                          AddPlainAvx2,      AddVectorAvx2,         ColourMaskAvx2,
                          FillAvx2,          HalfDownAvx2,          QuarterDownSse2,
                          PaletteKeyAvx2,    PaletteAlphaAvx2,      ScaledCopyAvx2,
                          ScaledBlendAvx2};

}  // namespace qor::blit

#else  // no x86-64 vector units: every set is the scalar one

namespace qor::blit {
// kScalar holds nothing but function addresses and is set up before any start-up code runs, so
// these copies cannot be taken from a table that is still empty.
const RowKernels kSse2 = kScalar;
const RowKernels kAvx2 = kScalar;
}  // namespace qor::blit

#endif
