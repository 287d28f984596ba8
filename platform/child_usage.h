// What a finished child cost: its wall time, its processor time and its peak
// resident size, for benchmarks that time whole programs (the peer bench).
//
// The processor time and the peak count the child's own descendants that it
// waited for, as a shell's `time` and /usr/bin/time count them, so a ctest
// run is measured together with the tests it ran.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/process.h"

namespace platform {

struct ChildUsage {
  ExitStatus status;
  double wall_seconds = 0;
  double cpu_seconds = 0;                 // user and system time together
  std::uint64_t peak_resident_bytes = 0;  // the largest of its processes' peaks
};

// Starts `argv[0]` (searched on PATH when it has no separator) with the
// caller's environment, standard input and standard error on the null
// device and standard output into the file `output` (created or emptied;
// empty: the null device too), waits for it and says what it cost. Errors: the spawn's or the
// wait's, with context "posix_spawn"/"wait4"; Unsupported on Windows, where the benchmarks that use
// it do not build.
Result<ChildUsage> run_measuring_usage(const std::vector<std::string>& argv,
                                       const std::string& output = "");

}  // namespace platform
