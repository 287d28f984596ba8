// The process's command-line arguments as text.
//
// POSIX hands a program its arguments as bytes, and they are kept as they
// are. Windows hands `main` its arguments converted to the ANSI code page,
// which loses or mangles every character outside that page (a filter "café"
// or a log file under "C:\Users\José"); there they are read again from the
// wide command line, split the way the C runtime splits it, as UTF-8.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <vector>

namespace platform {

// The arguments, the program name first. `argc` and `argv` are main's own;
// on Windows they are used only when the wide command line cannot be read.
// An argument that is not valid text stays invalid (see utf8_from_utf16), so
// that the caller can refuse it rather than act on a changed argument.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
