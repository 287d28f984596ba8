// Fuzz target: the command-line splitter. The input is the argument list with
// a NUL byte between arguments (the program name comes first, as in argv).
// Splitting must never crash; a split that succeeds keeps every free argument
// as given and in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runner/arg_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (;;) {
    const auto cut = rest.find('\0');
    args.emplace_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  const auto split = runner::split_arguments(args);
  if (!split) return 0;
  // Each free argument is one of the arguments, in order.
  std::size_t at = 1;
  for (const std::string& free : split.value().free) {
    while (at < args.size() && args[at] != free) ++at;
    if (at == args.size()) std::abort();
    ++at;
  }
  return 0;
}
