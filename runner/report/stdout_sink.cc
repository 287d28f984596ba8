/*
 * Hands report bytes and flushes straight to the platform's standard output, holding no state.
 */
#include "runner/report/stdout_sink.h"

#include "platform/stdio.h"

namespace runner {

platform::Status StdoutSink::write(std::string_view bytes) {
  return platform::write_report_stdout(bytes);
}

platform::Status StdoutSink::flush() { return platform::flush_stdout(); }

}  // namespace runner
