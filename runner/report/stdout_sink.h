// The plain sink over the process's standard output: no colour, nothing
// buffered on our side.
//
// Used for the report when no colour terminal can be set up, and for colour
// off. It writes to the report's own standard output, which a machine format
// keeps to itself while tests run (platform::StdoutDiversion). Each `write`
// first pushes out what the C runtime still holds for standard output (a test
// printing with capture off), so that report lines and such output appear in
// the order they were produced.
#pragma once

#include "platform/requires_cxx20.h"

#include "runner/report/sink.h"

namespace runner {

class StdoutSink : public Sink {
 public:
  // Writes all of `bytes` to the report's standard output. Errors: the OS error
  // of the write (BrokenPipe for a closed pipe, once SIGPIPE is ignored).
  platform::Status write(std::string_view bytes) override;
  // Pushes out the C runtime's standard output buffer; our writes need none.
  platform::Status flush() override;
};

}  // namespace runner
