// Splitting the command line into options, option values and free arguments,
// before any option is interpreted.
//
//   --name, --name=value, --name value     long options
//   -qX unstable, -Xunstable               groups of short options
//   --                                     everything after it is free
//   "", "-", anything not starting with -  free arguments (filters)
//
// Errors are found left to right at the argument where they occur; repeated
// options are checked only after the last argument, in option-table order.
#pragma once

#include "platform/requires_cxx20.h"

#include <array>
#include <string>
#include <vector>

#include "platform/error.h"
#include "runner/option_table.h"

namespace runner {

struct SplitArguments {
  // For each option (indexed by OptionId), one entry per occurrence: the value
  // given, or an empty string for an option that takes none.
  std::array<std::vector<std::string>, kOptionCount> given;
  // Free arguments, in the order given.
  std::vector<std::string> free;

  bool has(OptionId id) const { return !given[static_cast<std::size_t>(id)].empty(); }
  // The value of the (single) occurrence of `id`; only valid when has(id).
  const std::string& value(OptionId id) const {
    return given[static_cast<std::size_t>(id)].front();
  }
  const std::vector<std::string>& values(OptionId id) const {
    return given[static_cast<std::size_t>(id)];
  }
};

// Splits `args` (args[0] is the program name and is not looked at). The error's
// message is the text to show after "error: ":
//   Unrecognized option: 'NAME'
//   Argument to option 'NAME' missing
//   Option 'NAME' does not take an argument
//   Option 'NAME' given more than once
//   argument N is not valid UTF-8 (N counts from 1 after the program name)
platform::Result<SplitArguments> split_arguments(const std::vector<std::string>& args);

}  // namespace runner
