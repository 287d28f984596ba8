// The out-of-line parts of the matchers in <gmock/gmock.h>.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "gmock/gmock.h"

namespace testing {
namespace internal {

// Gives each element a matcher of its own by augmenting paths: an element may claim a held matcher
// if its holder can move to another. With rows {1,1} and {1,0}, element 0 takes matcher 0, then
// element 1 claims it and element 0 moves to matcher 1. Each row needs n entries; an empty matrix
// gives true.
bool FindPerfectMatching(const std::vector<std::vector<bool>>& can_match) {
  const std::size_t n = can_match.size();
  std::vector<std::size_t> owner(n, n);  // matcher -> element, n: free
  for (std::size_t element = 0; element < n; ++element) {
    std::vector<bool> seen(n, false);
    const std::function<bool(std::size_t)> augment = [&](std::size_t e) {
      for (std::size_t m = 0; m < n; ++m) {
        if (!can_match[e][m] || seen[m]) continue;
        seen[m] = true;
        if (owner[m] == n || augment(owner[m])) {
          owner[m] = e;
          return true;
        }
      }
      return false;
    };
    if (!augment(element)) return false;
  }
  return true;
}

// Each capital starts a word, so "IsEven" gives "is even" but "HasTLS" gives "has t l s".
std::string DescriptionFromName(const char* name, bool negation) {
  std::string words;
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isupper(c)) {
      if (!words.empty()) words += ' ';
      words += static_cast<char>(std::tolower(c));
    } else if (c == '_') {
      words += ' ';
    } else {
      words += static_cast<char>(c);
    }
  }
  return negation ? "not (" + words + ")" : words;
}

}  // namespace internal
}  // namespace testing
