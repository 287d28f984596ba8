/*
 * Sorts command line arguments into options, looked up in the option table, and free arguments.
 * The walk shares one cursor, next_: an option that takes its value from the following argument
 * moves it, so the main loop never sees that value. The first error ends the walk, and repeated
 * options are looked for only after it, so an unknown option anywhere is reported ahead of a
 * repetition.
 */
#include "runner/arg_split.h"

#include <cstddef>
#include <string_view>

#include "platform/utf8.h"

namespace runner {
namespace {

platform::Error usage_error(std::string message) {
  return platform::Error::custom(platform::ErrorKind::InvalidInput, std::move(message));
}

// Walks the arguments once, left to right.
class Splitter {
 public:
  // Keeps a reference, so the vector must outlive the Splitter.
  explicit Splitter(const std::vector<std::string>& args) : args_(args) {}

  platform::Result<SplitArguments> run() {
    bool options_ended = false;
    while (next_ < args_.size()) {
      const std::size_t index = next_++;
      if (auto status = check_text(index); !status) return status.error();
      const std::string& arg = args_[index];
      // The empty test must precede arg[0]. A lone "-" is free, so the branches below can rely on
      // a second character. After "--" everything is free, even another "--".
      if (options_ended || arg.empty() || arg == "-" || arg[0] != '-') {
        out_.free.push_back(arg);
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg[1] == '-') {
        if (auto status = long_option(std::string_view(arg).substr(2)); !status) {
          return status.error();
        }
      } else if (auto status = short_group(std::string_view(arg).substr(1)); !status) {
        return status.error();
      }
    }
    for (const OptionSpec& spec : option_table()) {
      // Options without a value are counted too, since each use stores an empty string.
      if (!spec.repeatable && out_.values(spec.id).size() > 1) {
        return usage_error("Option '" + std::string(spec.display_name()) +
                           "' given more than once");
      }
    }
    return std::move(out_);
  }

 private:
  // Arguments are text: anything that is not UTF-8 is refused with its position.
  platform::Status check_text(std::size_t index) const {
    if (platform::is_valid_utf8(args_[index])) return {};
    return usage_error("argument " + std::to_string(index) + " is not valid UTF-8");
  }

  // `body` is the argument without its leading "--".
  platform::Status long_option(std::string_view body) {
    // Splits at the first "=" only: "--name=a=b" gives the value "a=b", and "--name=" gives an
    // empty value instead of taking the next argument.
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const OptionSpec* spec = find_long_option(name);
    if (spec == nullptr) return usage_error("Unrecognized option: '" + std::string(name) + "'");
    if (eq != std::string_view::npos) {
      if (!spec->takes_value()) {
        return usage_error("Option '" + std::string(name) + "' does not take an argument");
      }
      add(*spec, std::string(body.substr(eq + 1)));
      return {};
    }
    return take_value(*spec, name);
  }

  // `group` is the argument without its leading "-": one option per character
  // (a whole UTF-8 character, so that an error never shows half of one).
  platform::Status short_group(std::string_view group) {
    std::size_t pos = 0;
    while (pos < group.size()) {
      const std::size_t start = pos;
      // The result can be ignored because the argument has already passed check_text; only the
      // advance of `pos` matters.
      platform::next_code_point(group, pos);
      const std::string_view letter = group.substr(start, pos - start);
      const OptionSpec* spec = letter.size() == 1 ? find_short_option(letter[0]) : nullptr;
      if (spec == nullptr) return usage_error("Unrecognized option: '" + std::string(letter) + "'");
      if (!spec->takes_value()) {
        add(*spec, "");
      } else if (pos < group.size()) {
        // The rest of the group is the value, with any "=" kept. If a is a flag and b takes a
        // value, "-abfoo" gives b "foo", while "-ab foo" takes the next argument.
        add(*spec, std::string(group.substr(pos)));
        return {};
      } else {
        return take_value(*spec, letter);
      }
    }
    return {};
  }

  // The option's value is the next argument, verbatim, whatever it looks like.
  platform::Status take_value(const OptionSpec& spec, std::string_view typed_name) {
    // Reached for long options given without "="; short_group has already handled its flags.
    if (!spec.takes_value()) {
      add(spec, "");
      return {};
    }
    if (next_ >= args_.size()) {
      return usage_error("Argument to option '" + std::string(typed_name) + "' missing");
    }
    const std::size_t index = next_++;
    // The main loop skips this argument, so its text has to be checked here.
    if (auto status = check_text(index); !status) return status;
    add(spec, args_[index]);
    return {};
  }

  void add(const OptionSpec& spec, std::string value) {
    out_.given[static_cast<std::size_t>(spec.id)].push_back(std::move(value));
  }

  const std::vector<std::string>& args_;
  // Starts at 1, so args_[0] is neither checked nor sorted.
  std::size_t next_ = 1;
  SplitArguments out_;
};

}  // namespace

platform::Result<SplitArguments> split_arguments(const std::vector<std::string>& args) {
  return Splitter(args).run();
}

}  // namespace runner
