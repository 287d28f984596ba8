// The failure-notice hook for failures the process cannot survive: a
// terminate handler that saves the dying test's captured output first.
#include "runner/failure_hook.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/backtrace.h"
#include "platform/stream_lock.h"
#include "runner/capture.h"
#include "runner/notice.h"
#include "runner/test_context.h"

namespace runner {
namespace {

std::string terminate_message() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  std::string text = "terminate called after an exception of type `";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    text += platform::current_exception_type_name() + "`: " + e.what();
  } catch (...) {
    text += platform::current_exception_type_name() + "`";
  }
  return text;
}

[[noreturn]] void on_terminate() {
  {
    // Both streams are held while the captured bytes and the notice are
    // written, so that no other thread's output lands between them.
    platform::StreamLock hold;
    TestContext* context = current_test_context();
    if (std::shared_ptr<CaptureBuffer> buffer =
            context ? std::exchange(context->capture, nullptr) : nullptr) {
      // The notice below goes to standard error.
      // Taken, not copied: the crash recorder, which the abort below wakes,
      // then finds nothing left to write again.
      const std::string bytes = buffer->take();
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      std::fflush(stdout);
    }
    write_failure_notice(current_test_location().value_or(Location{"<unknown>", 0, 0}),
                         terminate_message());
    std::fflush(stderr);
  }
  // Let go before the abort: the crash handler waits for the coordinator to
  // finish the report event it is in, and a coordinator waiting for the
  // streams could not, so the handler would give up and write an ending
  // from before that event (a result the report already holds, twice).
  std::abort();
}

}  // namespace

void install_failure_hook() {
  static std::once_flag once;
  std::call_once(once, [] { std::set_terminate(on_terminate); });
}

}  // namespace runner
