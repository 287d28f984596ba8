#include "platform/backtrace.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

namespace platform {
namespace {

// One logical frame; a function inlined into another is a frame of its own.
struct FrameInfo {
  std::string function;  // demangled; empty when unknown
  std::string file;      // empty when unknown
  int line = 0;
  std::string fallback;  // "0x..." or "module+0x..." when the function is unknown
};

// The function's qualified name without the return type that the demangled
// name of a function template begins with: "int ns::f<int>(long)" gives
// "ns::f<int>(long)". A blank outside angle brackets and before the
// parameters ends the return type.
std::string_view without_return_type(std::string_view name) {
  int depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (depth != 0) continue;
    if (c == '(') break;
    if (c == ' ') return without_return_type(name.substr(i + 1));
  }
  return name;
}

bool starts_with_any(const std::string& name, const std::vector<std::string_view>& prefixes) {
  const std::string_view qualified = without_return_type(name);
  for (std::string_view prefix : prefixes) {
    if (qualified.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/backtrace_win32.inc"
#else
#include "platform/backtrace_posix.inc"
#endif

namespace platform {

std::vector<std::string> stack_frames(bool full, const BacktraceTrim& trim) {
  std::vector<FrameInfo> frames = collect_frames();
  // The frames of this file and of collect_frames are never of interest.
  std::size_t begin = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].function.rfind("platform::stack_frames", 0) == 0) begin = i + 1;
  }
  std::size_t end = frames.size();
  if (!full) {
    for (std::size_t i = begin; i < frames.size(); ++i) {
      if (starts_with_any(frames[i].function, trim.entry)) {
        end = i;
        break;
      }
    }
    // The standard library's call glue (std::function, std::invoke) between
    // the entry and the code it called belongs to the entry.
    if (end != frames.size()) {
      while (end > begin + 1 && frames[end - 1].function.rfind("std::", 0) == 0) --end;
    }
    for (std::size_t i = end; i > begin; --i) {
      if (starts_with_any(frames[i - 1].function, trim.machinery)) {
        begin = i;
        break;
      }
    }
  }
  std::vector<std::string> lines;
  for (std::size_t i = begin; i < end; ++i) {
    const FrameInfo& f = frames[i];
    std::string line = "  " + std::to_string(i - begin) + ": ";
    line += f.function.empty() ? f.fallback : f.function;
    if (!f.file.empty()) line += " at " + f.file + ":" + std::to_string(f.line);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string demangle(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
  if (status == 0 && readable) return readable.get();
  return symbol;
}

std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return "unknown";
  return demangle(type->name());
}

}  // namespace platform
