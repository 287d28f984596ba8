// A line diff of two texts, for failure messages that compare multi-line
// values: which lines the two share, and which only one of them has.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>
#include <vector>

namespace runner {

// The lines of `left` and `right` (split at "\n") as one list: a shared line
// after two blanks, a line only `left` has after "- ", one only `right` has
// after "+ ", each ended by "\n", in the order of a longest common
// subsequence. Texts of more than 4096 lines each show every line of `left`
// removed and every line of `right` added, so that the cost stays bounded.
std::string line_diff(std::string_view left, std::string_view right);

// The same, of texts already split into lines.
std::string line_diff(const std::vector<std::string_view>& left,
                      const std::vector<std::string_view>& right);

// `text` split at "\n" (a final line break ends the last line, adding none).
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace runner
