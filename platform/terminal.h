// Whether standard output is a terminal that a person is watching.
//
// The report colours its output automatically only on a terminal. On
// Windows that is a console, or the pipe through which an msys or cygwin
// terminal (mintty) reads a program's output: such a pipe is recognised by
// its name, e.g. \msys-1888ae32e00d56aa-pty0-to-master.
#pragma once

#include "platform/requires_cxx20.h"

#include <optional>
#include <string_view>

namespace platform {

// True when standard output is a terminal (see above). Never fails: anything
// that cannot be inspected is not a terminal.
bool stdout_is_terminal();

// The number of columns of the terminal (console window) behind standard
// output; none when it is not one or does not say. Asked each time the
// status line is drawn, so a resized window is followed.
std::optional<int> stdout_terminal_width();

// Whether a pipe name (as GetFileInformationByHandleEx reports it, without
// the device prefix) marks the pseudo-terminal of an msys or cygwin
// terminal: "\msys-" or "\cygwin-", then "-pty" later in the name.
bool is_msys_pty_pipe_name(std::wstring_view name);

}  // namespace platform
