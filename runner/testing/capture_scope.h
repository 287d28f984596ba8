// For the runner's and the suite's unit tests: runs the calling thread as a
// test that captures, with the context scope the runner's workers use, so
// that code under test prints and fails into a buffer as it would in a run.
#pragma once

#include <memory>
#include <optional>

#include "runner/capture.h"
#include "runner/notice.h"
#include "runner/test_context.h"

namespace runner::testing {

class CaptureScope {
 public:
  // Captures into a fresh buffer; `location` is the test's source position
  // for the notices the runner writes itself, when the test needs one.
  explicit CaptureScope(std::optional<Location> location = std::nullopt)
      : context_(make_context(buffer, location)), scope_(context_) {}
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

  // What the thread has printed so far.
  const std::shared_ptr<CaptureBuffer> buffer = std::make_shared<CaptureBuffer>();

 private:
  static TestContext make_context(std::shared_ptr<CaptureBuffer> buffer,
                                  std::optional<Location> location) {
    TestContext context;
    context.capture = std::move(buffer);
    context.location = location;
    return context;
  }

  TestContext context_;
  TestContextScope scope_;
};

}  // namespace runner::testing
