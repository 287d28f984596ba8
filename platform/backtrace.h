// Stack frames of the calling thread for failure notices, and readable C++
// type and function names.
//
// On Linux the frames name the function (demangled) and the source file and
// line from the program's debug information (elfutils' libdw); functions
// inlined into a frame show as frames of their own. On Windows each frame is
// the module and the offset into it.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which frames a short backtrace leaves out, by the start of a frame's
// demangled function name (after the return type that the name of a function
// template begins with). From the first frame that matches `entry` on, every
// frame goes (the machinery that called the code that failed); above it, every
// frame up to the outermost one that matches `machinery` goes (the failure
// machinery above the code that failed).
struct BacktraceTrim {
  std::vector<std::string_view> machinery;
  std::vector<std::string_view> entry;
};

// Whether frames carry function names on this platform (not on Windows,
// where they are module and offset).
extern const bool kStackFramesHaveNames;

// One line per frame, innermost first: "  N: function at file:line" where
// the system can tell, else "  N: 0x<address>" or "  N: module+0x<offset>".
// With `full` false, the frames named by `trim` are left out; stack_frames'
// own frames are always left out.
std::vector<std::string> stack_frames(bool full, const BacktraceTrim& trim = {});

// The readable form of a mangled C++ name or type name; `symbol` itself when
// it cannot be demangled.
std::string demangle(const char* symbol);

// The demangled type of the exception being handled (call inside a catch
// block), or "unknown" when there is none.
std::string current_exception_type_name();

}  // namespace platform
