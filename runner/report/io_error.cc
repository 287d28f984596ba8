/*
 * Puts a fixed prefix before an error's rendered form and ends the line.
 */
#include "runner/report/io_error.h"

namespace runner {

std::string io_error_line(const platform::Error& error) {
  return "error: io error when listing tests: " + error.render() + "\n";
}

}  // namespace runner
