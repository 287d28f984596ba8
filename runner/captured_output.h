// A finished test's captured output: complete, never changed again, and
// shared rather than copied by whatever keeps it (the run's tally, the crash
// recorder's tally and the endings it renders ahead), so that a test that
// printed a gigabyte costs a gigabyte once.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace runner {

class CapturedOutput {
 public:
  CapturedOutput() = default;
  // Takes the bytes over; empty ones need no memory of their own.
  CapturedOutput(std::string bytes)  // NOLINT: implicit, output arrives as a string
      : bytes_(bytes.empty() ? nullptr : std::make_shared<const Shared>(std::move(bytes))) {}
  CapturedOutput(const char* bytes) : CapturedOutput(std::string(bytes)) {}  // NOLINT

  std::string_view view() const {
    return bytes_ ? std::string_view(bytes_->bytes) : std::string_view();
  }
  operator std::string_view() const { return view(); }  // NOLINT
  bool empty() const { return view().empty(); }
  std::size_t size() const { return view().size(); }

  friend bool operator==(const CapturedOutput& a, std::string_view b) { return a.view() == b; }

  // The output as the reports show it: itself when it is well-formed UTF-8,
  // else a copy with every ill-formed sequence replaced by U+FFFD. Judged
  // once for everything that shares the output, however often a report is
  // rendered again (the crash recorder renders its endings at every event).
  // Thread-safe.
  CapturedOutput as_text() const;

 private:
  struct Shared {
    explicit Shared(std::string b) : bytes(std::move(b)) {}
    const std::string bytes;
    mutable std::once_flag judged;
    mutable std::shared_ptr<const Shared> shown;  // none: `bytes` are well-formed
  };
  std::shared_ptr<const Shared> bytes_;
};

}  // namespace runner
