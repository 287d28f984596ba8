// Durations as the machine-readable reports print them.
//
// Tools read these numbers back as 64-bit floating-point seconds, so we print
// the shortest decimal that reads back as the same double, but always in plain
// positional form: some consumers reject exponents, and "1e-09" surprises
// people reading a log. Whole values print without a decimal point.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <string>

namespace runner {

// Whole seconds plus the remaining nanoseconds divided by 1e9, as a double.
// Splitting first keeps the whole part exact for long durations.
double duration_seconds(std::chrono::nanoseconds duration);

// The shortest round-trip decimal of `seconds` in positional notation:
// 0 -> "0", 1.5 -> "1.5", 0.0023 -> "0.0023", 1e-9 -> "0.000000001",
// 1e21 -> "1000000000000000000000". Not-a-number and infinities, which no
// duration produces, print as "0".
std::string format_seconds(double seconds);

// format_seconds(duration_seconds(duration)); used by the JSON and JUnit
// writers for execution times and the run's elapsed time.
std::string format_duration(std::chrono::nanoseconds duration);

}  // namespace runner
