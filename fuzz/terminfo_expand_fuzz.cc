// Fuzz target: the capability expander and the padding stripper. The first
// bytes choose the parameters, the rest is the capability string.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runner/terminal/terminfo_expand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<int, 9> params{};
  std::size_t used = 0;
  // Two parameters from the input (with sign and full range), the rest fixed.
  for (std::size_t p = 0; p < 2 && used + 4 <= size; ++p, used += 4) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | data[used + i];
    params[p] = static_cast<int>(v);
  }
  for (std::size_t p = 2; p < params.size(); ++p) params[p] = static_cast<int>(p);
  const std::string_view cap(reinterpret_cast<const char*>(data) + used, size - used);
  runner::TparmVars vars;
  (void)runner::expand_capability(cap, params, &vars);
  (void)runner::expand_capability(cap, {}, &vars);  // the static variables carry over
  (void)runner::strip_padding(cap);
  return 0;
}
