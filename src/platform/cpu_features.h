// What the processor offers the vector paths of the pixel routines.
#pragma once

namespace qor::platform {

struct CpuFeatures {
    bool sse2 = false;
    bool avx2 = false;
};

CpuFeatures ProbeCpu();

}  // namespace qor::platform
