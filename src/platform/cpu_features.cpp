// CPU feature probe.
#include "platform/cpu_features.h"

namespace qor::platform {

// Asks the running processor about SSE2 and AVX2; on builds for other architectures both flags
// keep their false defaults.
CpuFeatures ProbeCpu() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    f.sse2 = __builtin_cpu_supports("sse2");
    f.avx2 = __builtin_cpu_supports("avx2");
#endif
    return f;
}

}  // namespace qor::platform
