// Expansion of parameterised terminfo capability strings.
//
// A capability such as setaf ("\E[3%p1%dm") is a small stack program: `%p1`
// pushes the first parameter, `%d` pops and prints it, `%?..%t..%e..%;` picks
// a branch, and so on. `tparm_expand` runs that program with numeric
// parameters; `strip_padding` then removes the `$<..>` delay specifications
// the way they vanish when the result is written to a file rather than to a
// slow serial line. Both work on bytes from outside the program (a terminfo
// file can come from anywhere), so neither crashes, loops or grows without
// bound on malformed input: a pop from an empty stack yields 0, an unknown
// `%` code is skipped, widths and precisions are capped.
#pragma once

#include "platform/requires_cxx20.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace runner {

// The static variables %PA..%PZ / %gA..%gZ. They keep their values from one
// expansion to the next for the same terminal, so the caller that owns a
// terminal owns one of these.
struct TparmVars {
  std::array<int, 26> static_vars{};
};

// Runs the capability `cap` with `params` as %p1..%p9 (missing ones are 0,
// extra ones ignored). `vars` holds the static variables; null means a fresh
// set for this call only. Padding specifications are left in the result.
std::string tparm_expand(std::string_view cap, std::span<const int> params,
                         TparmVars* vars = nullptr);

// `text` without its `$<delay>` padding specifications (digits, an optional
// tenth, `*` and `/`), as output without delays sees it; a `$` that does not
// start a specification stays.
std::string strip_padding(std::string_view text);

// tparm_expand, then strip_padding: the bytes to write for a capability.
std::string expand_capability(std::string_view cap, std::span<const int> params,
                              TparmVars* vars = nullptr);

}  // namespace runner
