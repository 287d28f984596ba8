// The text that --help prints: usage line, one row per listed option with its
// description filled into a 54-column block at column 25, and the closing
// notes on filters, threads, order, capture and the markers of a test.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>

#include "runner/option_table.h"

namespace runner {

// The whole help text for `program` (the name shown in the usage line),
// ending with a line break.
std::string help_text(std::string_view program);

// One option's row(s), without the final line break: the names and value
// placeholder, padded to 24 columns (or followed by a line break and 24
// spaces when longer), then the filled description.
std::string help_row(const OptionSpec& spec);

// `description` trimmed, split into lines and words, and the words of each
// line filled greedily into lines of at most `width` characters; empty lines
// vanish. The filled lines are joined by a line break and `indent` spaces.
std::string fill_description(std::string_view description, std::size_t width, std::size_t indent);

}  // namespace runner
