// Runs one command, its standard output into OUTPUT (created or emptied)
// and its standard error on the null device, and prints what it cost on one
// line: "<exit code or -signal> <wall s> <cpu s> <peak KiB>".
// The peer bench's driver starts every contestant through it, so that the
// peak it reads starts from this small program's size, not the driver's.
//
// Run: peer_bench_measure OUTPUT PROGRAM [ARG...]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/child_usage.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peer_bench_measure OUTPUT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const auto usage =
      platform::run_measuring_usage(std::vector<std::string>(argv + 2, argv + argc), argv[1]);
  if (!usage) {
    std::fprintf(stderr, "peer_bench_measure: %s\n", usage.error().render().c_str());
    return 2;
  }
  const auto& u = usage.value();
  const long long ending =
      u.status.code ? static_cast<long long>(*u.status.code) : -u.status.signal;
  std::printf("%lld %.6f %.6f %llu\n", ending, u.wall_seconds, u.cpu_seconds,
              static_cast<unsigned long long>(u.peak_resident_bytes / 1024));
  return 0;
}
