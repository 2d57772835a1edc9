// The resampler's inner products. The AVX2 function carries its own target attribute so the rest
// of the program stays baseline x86-64; it uses intrinsics only, no shared inline code.
#include "platform/resampler_dot.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qor::platform {

// Multiplies x and h element by element and sums the even and odd positions apart, which for
// interleaved stereo gives one sum per channel; the mono caller adds the two. The vector versions
// do the same several floats at a time, and n must be a multiple of their step: 2 here, 16 for
// SSE2, 32 for AVX2. Other processors get the vector names as calls to the scalar loop.
void DotScalar(const float* x, const float* h, size_t n, float sums[2]) {
    float e = 0, o = 0;
    for (size_t i = 0; i < n; i += 2) {
        e += x[i] * h[i];
        o += x[i + 1] * h[i + 1];
    }
    sums[0] = e;
    sums[1] = o;
}

#if defined(__x86_64__)
// Four accumulators, so the additions do not wait on each other.
void DotSse2(const float* x, const float* h, size_t n, float sums[2]) {
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t i = 0; i < n; i += 16) {
        // Unaligned loads, because the window in x can start at any frame of the history.
        a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(h + i)));
        a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(x + i + 4), _mm_loadu_ps(h + i + 4)));
        a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_loadu_ps(x + i + 8), _mm_loadu_ps(h + i + 8)));
        a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_loadu_ps(x + i + 12), _mm_loadu_ps(h + i + 12)));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
    // Lane i holds the positions that leave i when divided by 4, so lanes 0 and 2 are the even
    // ones.
    sums[0] = lanes[0] + lanes[2];
    sums[1] = lanes[1] + lanes[3];
}

// Must run only where the processor has AVX2, which ChooseDot tests first. A stereo row of 112
// taps is 224 floats, seven passes of the loop.
__attribute__((target("avx2"))) void DotAvx2(const float* x, const float* h, size_t n,
                                             float sums[2]) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t i = 0; i < n; i += 32) {
        a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(x + i), _mm256_loadu_ps(h + i)));
        a1 = _mm256_add_ps(a1,
                           _mm256_mul_ps(_mm256_loadu_ps(x + i + 8), _mm256_loadu_ps(h + i + 8)));
        a2 = _mm256_add_ps(a2,
                           _mm256_mul_ps(_mm256_loadu_ps(x + i + 16), _mm256_loadu_ps(h + i + 16)));
        a3 = _mm256_add_ps(a3,
                           _mm256_mul_ps(_mm256_loadu_ps(x + i + 24), _mm256_loadu_ps(h + i + 24)));
    }
    const __m256 a = _mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3));
    alignas(16) float lanes[4];
    // Adds the upper four lanes onto the lower four; a shift by four keeps even positions on even
    // lanes.
    _mm_store_ps(lanes, _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1)));
    sums[0] = lanes[0] + lanes[2];
    sums[1] = lanes[1] + lanes[3];
}
#else
void DotSse2(const float* x, const float* h, size_t n, float sums[2]) {
    DotScalar(x, h, n, sums);
}
void DotAvx2(const float* x, const float* h, size_t n, float sums[2]) {
    DotScalar(x, h, n, sums);
}
#endif

}  // namespace qor::platform
