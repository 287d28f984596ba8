/*
 * Builds a line diff in two passes over a table of common subsequence lengths: the table is filled
 * from the ends of both texts to their starts, then walked from the start, printing a line at each
 * step. Lines are views into the caller's text, which must outlive them.
 */
#include "runner/line_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace runner {
namespace {

// Limits each side, and so the table: 4097 * 4097 entries of 4 bytes are about 64 MiB.
constexpr std::size_t kMaxLines = 4096;

void add_line(std::string& out, std::string_view mark, std::string_view line) {
  out += mark;
  out += line;
  out += '\n';
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    // Drops the line break too, so "a\n" leaves nothing and yields one line, while "a\n\nb" yields
    // "a", "" and "b".
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string line_diff(const std::vector<std::string_view>& left,
                      const std::vector<std::string_view>& right) {
  std::string out;
  const std::size_t n = left.size();
  const std::size_t m = right.size();
  if (n > kMaxLines || m > kMaxLines) {
    for (const auto line : left) add_line(out, "- ", line);
    for (const auto line : right) add_line(out, "+ ", line);
    return out;
  }
  // lcs[i][j]: the longest common subsequence of left[i..] and right[j..].
  std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
  const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  // Runs backwards because an entry needs its neighbours at i + 1 and j + 1; the extra last row
  // and column stay 0.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      lcs[at(i, j)] = left[i] == right[j] ? lcs[at(i + 1, j + 1)] + 1
                                          : std::max(lcs[at(i + 1, j)], lcs[at(i, j + 1)]);
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && left[i] == right[j]) {
      add_line(out, "  ", left[i]);
      ++i;
      ++j;
    } else if (i < n && (j == m || lcs[at(i + 1, j)] >= lcs[at(i, j + 1)])) {
      // Ties go to the left, so a changed line prints "- b" before "+ B".
      add_line(out, "- ", left[i++]);
    } else {
      add_line(out, "+ ", right[j++]);
    }
  }
  return out;
}

std::string line_diff(std::string_view left, std::string_view right) {
  return line_diff(split_lines(left), split_lines(right));
}

}  // namespace runner
