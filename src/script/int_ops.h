// The integer operations that report their faults: division by zero and the power operator.
#pragma once

#include <cstdint>

namespace qor {

class ScriptEngine;

// Truncating division or remainder; a divisor of 0 reports and gives 1 (division) or 0
// (remainder); INT_MIN / -1 wraps to INT_MIN and INT_MIN % -1 is 0.
int32_t IntDivide(ScriptEngine& engine, int32_t a, int32_t b, bool remainder);
// base raised to exponent through doubles, truncated; a result an int cannot hold gives INT_MIN.
int32_t IntPower(int32_t base, int32_t exponent);

}  // namespace qor
