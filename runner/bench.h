// The handle a benchmark function receives.
//
//   RUNNER_BENCH(parse_small_input) {
//     bencher.iter([] { parse("{\"a\": 1}"); });
//   }
//
// In a normal run a benchmark is a test: `iter` runs the code once. With
// --bench the runner measures it: `iter` runs the code many times and the
// benchmark's result is a summary like "      1,234 ns/iter (+/- 56)".
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <functional>
#include <string>

namespace runner {

class Bencher {
 public:
  enum class Mode { kTest, kBench };
  explicit Bencher(Mode mode) : mode_(mode) {}

  // Runs `fn` once (test mode) or measures it (bench mode): batches of
  // calls timed on the monotonic clock, about a second in all.
  void iter(const std::function<void()>& fn);

  Mode mode() const { return mode_; }
  // The measured time per call, right-aligned, with the spread of the
  // middle half of the samples: "      1,234 ns/iter (+/- 56)". Zeros when
  // `iter` was never called.
  std::string summary() const;

 private:
  Mode mode_;
  std::uint64_t median_ns_ = 0;
  std::uint64_t spread_ns_ = 0;
};

// 1234567 -> "1,234,567".
std::string group_thousands(std::uint64_t value);

}  // namespace runner
