// Fuzz target: the compiled terminfo entry parser, and the expansion of the
// colour capabilities of whatever entry it accepts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runner/terminal/terminfo.h"
#include "runner/terminal/terminfo_expand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entry = runner::parse_terminfo(bytes);
  if (!entry) return 0;
  (void)entry->number("colors");
  (void)entry->has_flag("am");
  runner::TparmVars vars;
  for (const char* cap : {"setaf", "setab", "sgr0", "sgr", "op"}) {
    if (auto s = entry->string(cap)) {
      const std::array<int, 9> params{1, 2, 3, 4, 5, 6, 7, 8, 9};
      (void)runner::expand_capability(*s, params, &vars);
    }
  }
  for (const auto& [name, value] : entry->extended_strings) {
    (void)runner::expand_capability(value, {}, &vars);
  }
  return 0;
}
