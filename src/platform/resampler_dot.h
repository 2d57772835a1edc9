// The resampler's inner product of input frames and a row of taps: a scalar reference and the
// SSE2 and AVX2 paths, which add in another order and so agree with it to float rounding.
#pragma once

#include <cstddef>

namespace qor::platform {

// Sums x[i] * h[i] over n floats (a multiple of 32), the even positions into sums[0] and the odd
// ones into sums[1]: the left and right channels of interleaved stereo, or two halves of mono.
using DotFn = void (*)(const float* x, const float* h, size_t n, float sums[2]);

void DotScalar(const float* x, const float* h, size_t n, float sums[2]);
// Only where the processor has them (ProbeCpu); the scalar one elsewhere.
void DotSse2(const float* x, const float* h, size_t n, float sums[2]);
void DotAvx2(const float* x, const float* h, size_t n, float sums[2]);

}  // namespace qor::platform
