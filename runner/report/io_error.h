// The line printed on standard error when the report, the listing or the log
// file cannot be written.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>

#include "platform/error.h"

namespace runner {

// "error: io error when listing tests: " and the error's diagnostic form
// (Os { ... }, Error { ... } or Kind(...)), ending in a newline. The runner
// writes it to standard error for runs and listings alike, then exits with 101.
std::string io_error_line(const platform::Error& error);

}  // namespace runner
