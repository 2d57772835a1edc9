// The resampler's vector inner products agree with the scalar reference and with exact sums.
#include "platform/resampler_dot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/cpu_features.h"

namespace qor::platform {
namespace {

// Random samples and taps of several lengths go through each dot product the processor can run.
// Its two results, one for even positions and one for odd, are held against the same sums taken in
// double. The scalar path is always among those tried.
TEST(ResamplerDot, EveryPathGivesTheExactSumsOfEvenAndOddPositions) {
    const CpuFeatures cpu = ProbeCpu();
    const struct {
        const char* name;
        DotFn dot;
        bool present;
    } paths[] = {
        {"scalar", DotScalar, true}, {"sse2", DotSse2, cpu.sse2}, {"avx2", DotAvx2, cpu.avx2}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-32768, 32767), tap(-0.1f, 0.1f);
    // Every length is a multiple of 32, from one block up to 55 of them (1760).
    for (size_t n : {32u, 64u, 96u, 448u, 1760u}) {
        // Offset by one float, as windows start anywhere in the input.
        std::vector<float> x(n + 1), h(n);
        for (float& v : x) v = sample(random);
        for (float& v : h) v = tap(random);
        // The allowed error follows the sum of absolute products, since large terms may cancel:
        // 1000 and -999 add up to 1, yet the tolerance comes from 1999 and is about 0.02.
        double exact[2] = {0, 0}, magnitude[2] = {0, 0};
        for (size_t i = 0; i < n; ++i) {
            exact[i % 2] += static_cast<double>(x[i + 1]) * h[i];
            magnitude[i % 2] += std::abs(static_cast<double>(x[i + 1]) * h[i]);
        }
        for (const auto& p : paths) {
            // Running instructions the processor lacks would end the whole test program.
            if (!p.present) continue;
            float sums[2];
            p.dot(x.data() + 1, h.data(), n, sums);
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(sums[c], exact[c], 1e-5 * magnitude[c])
                    << p.name << ", " << n << " floats";
        }
    }
}

}  // namespace
}  // namespace qor::platform
