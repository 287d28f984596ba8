// The runner's command-line options: names, value placeholders and help
// descriptions, in the order in which they are processed and listed in the
// help. The splitter, the option processing and the help text all read this
// one table, so an option is declared in one place.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace runner {

// One id per option, in table order. kNoCaptureAlias is the hidden spelling
// `--nocapture`: it sits beside `--no-capture`, is not listed in the help, and
// counts as an option of its own when checking for repetitions.
enum class OptionId : std::size_t {
  kIncludeIgnored,
  kIgnored,
  kForceRunInProcess,
  kExcludeShouldPanic,
  kTest,
  kBench,
  kList,
  kFailFast,
  kHelp,
  kLogfile,
  kNoCapture,
  kNoCaptureAlias,
  kTestThreads,
  kSkip,
  kQuiet,
  kExact,
  kColor,
  kFormat,
  kShowOutput,
  kUnstable,
  kReportTime,
  kEnsureTime,
  kShuffle,
  kShuffleSeed,
};
inline constexpr std::size_t kOptionCount = static_cast<std::size_t>(OptionId::kShuffleSeed) + 1;

struct OptionSpec {
  OptionId id;
  char short_name;               // '\0' when the option has none
  std::string_view long_name;    // empty when the option has none (-X)
  std::string_view placeholder;  // the value's name in the help; empty: takes no value
  std::string_view description;  // help text; lines separated by '\n'
  bool listed;                   // shown in the help
  bool repeatable;               // may be given more than once

  bool takes_value() const { return !placeholder.empty(); }
  // The name used in the given-more-than-once message: long name, else the letter.
  std::string_view display_name() const {
    return long_name.empty() ? std::string_view(&short_name, 1) : long_name;
  }
};

// Every option, indexed by OptionId.
std::span<const OptionSpec> option_table();
inline const OptionSpec& option_spec(OptionId id) {
  return option_table()[static_cast<std::size_t>(id)];
}

// The option with this long name (as typed after "--", before any "="), or null.
const OptionSpec* find_long_option(std::string_view name);
// The option with this short letter, or null.
const OptionSpec* find_short_option(char letter);

}  // namespace runner
