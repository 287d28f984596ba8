#include "runner/command_line.h"

#include <string_view>

#include "platform/utf8.h"
#include "runner/arg_split.h"
#include "runner/help_text.h"
#include "runner/settings.h"

namespace runner {
namespace {

using Id = OptionId;

CommandLineOutcome error(std::string message) {
  return {CommandLineOutcome::kError, std::move(message), {}, false};
}

CommandLineOutcome env_failure(const platform::Error& failure) {
  return {CommandLineOutcome::kEnvFailure, failure.message(), {}, false};
}

// The remainder shared by every message about an unstable-only option.
std::string only_with_unstable(std::string_view what) {
  return "The \"" + std::string(what) +
         " is only accepted when unstable options are enabled with `-X unstable`";
}

// Whether `-X unstable` enables unstable options, or the error that -X gives.
std::optional<std::string> check_unstable_switch(const SplitArguments& split, const EnvLookup& env,
                                                 bool& enabled) {
  enabled = false;
  if (!split.has(Id::kUnstable)) return std::nullopt;
  if (!env("TEST_RUNNER_UNSTABLE")) {
    return std::string(
        "the option `-X` is only accepted when unstable features are available "
        "(TEST_RUNNER_UNSTABLE is set)");
  }
  const std::string& value = split.value(Id::kUnstable);
  if (value != "unstable") {
    return "the value `" + value +
           "` of `-X` is not recognized; the one accepted value is unstable";
  }
  enabled = true;
  return std::nullopt;
}

// Everything after help and -X; `unstable` says whether -X unstable was accepted.
CommandLineOutcome process(const SplitArguments& split, bool unstable, const EnvLookup& env) {
  RunOptions options;

  const struct {
    Id id;
    std::string_view name;
  } gated_flags[] = {{Id::kForceRunInProcess, "force-run-in-process"},
                     {Id::kExcludeShouldPanic, "exclude-should-panic"},
                     {Id::kFailFast, "fail-fast"},
                     {Id::kReportTime, "report-time"},
                     {Id::kEnsureTime, "ensure-time"}};
  for (const auto& flag : gated_flags) {
    if (split.has(flag.id) && !unstable) {
      return error(only_with_unstable(std::string(flag.name) + "\" flag"));
    }
  }
  options.force_run_in_process = split.has(Id::kForceRunInProcess);
  options.exclude_should_fail = split.has(Id::kExcludeShouldPanic);
  options.fail_fast = split.has(Id::kFailFast);

  if (split.has(Id::kReportTime) || split.has(Id::kEnsureTime)) {
    auto time = read_time_options(split.has(Id::kEnsureTime), env);
    if (!time) return env_failure(time.error());
    options.time = *time;
  }

  if (split.has(Id::kShuffle)) {
    if (!unstable) return error(only_with_unstable("shuffle\" flag"));
    options.shuffle = true;
  } else if (unstable) {
    const auto setting = env("TEST_RUNNER_SHUFFLE");
    options.shuffle = setting.has_value() && *setting != "0";
  }

  if (split.has(Id::kShuffleSeed)) {
    if (!unstable) return error(only_with_unstable("shuffle-seed\" option"));
    const ParsedNumber seed = parse_u64(split.value(Id::kShuffleSeed));
    if (!seed.value) {
      return error(
          "argument for --shuffle-seed must be a number (error: " + std::string(seed.reason) + ")");
    }
    options.shuffle_seed = seed.value;
  } else if (unstable) {
    auto seed = read_shuffle_seed_setting(env);
    if (!seed) return env_failure(seed.error());
    options.shuffle_seed = *seed;
  }

  if (split.has(Id::kIncludeIgnored) && split.has(Id::kIgnored)) {
    return error("the options --include-ignored and --ignored are mutually exclusive");
  }
  if (split.has(Id::kIncludeIgnored)) options.ignored = IgnoredMode::kIncludeIgnored;
  if (split.has(Id::kIgnored)) options.ignored = IgnoredMode::kOnlyIgnored;

  options.filters = split.free;
  options.skip = split.values(Id::kSkip);
  options.exact = split.has(Id::kExact);
  options.list = split.has(Id::kList);
  options.run_benchmarks = split.has(Id::kBench);
  options.run_tests = !split.has(Id::kBench) || split.has(Id::kTest);
  options.show_output = split.has(Id::kShowOutput);

  if (split.has(Id::kNoCapture) || split.has(Id::kNoCaptureAlias)) {
    options.no_capture = true;
  } else {
    const auto setting = env("TEST_RUNNER_NOCAPTURE");
    options.no_capture = setting.has_value() && *setting != "0";
  }

  if (split.has(Id::kTestThreads)) {
    const ParsedNumber threads = parse_u64(split.value(Id::kTestThreads));
    if (!threads.value) {
      return error("argument for --test-threads must be a number > 0 (error: " +
                   std::string(threads.reason) + ")");
    }
    if (*threads.value == 0) return error("argument for --test-threads must not be 0");
    options.test_threads = threads.value;
  }

  if (split.has(Id::kColor)) {
    const std::string& value = split.value(Id::kColor);
    if (value == "auto") {
      options.color = ColorChoice::kAuto;
    } else if (value == "always") {
      options.color = ColorChoice::kAlways;
    } else if (value == "never") {
      options.color = ColorChoice::kNever;
    } else {
      return error("argument for --color must be auto, always, or never (was " + value + ")");
    }
  }

  if (split.has(Id::kFormat)) {
    const std::string& value = split.value(Id::kFormat);
    if (value == "pretty") {
      options.format = Format::kPretty;
    } else if (value == "terse") {
      options.format = Format::kTerse;
    } else if (value == "json" || value == "junit") {
      if (!unstable) return error(only_with_unstable(value + "\" format"));
      options.format = value == "json" ? Format::kJson : Format::kJunit;
    } else {
      return error("argument for --format must be pretty, terse, json or junit (was " + value +
                   ")");
    }
  } else {
    options.format = split.has(Id::kQuiet) ? Format::kTerse : Format::kPretty;
  }

  CommandLineOutcome outcome{CommandLineOutcome::kRun, "", {}, false};
  if (split.has(Id::kLogfile)) {
    options.logfile = split.value(Id::kLogfile);
    outcome.logfile_warning = true;
  }
  outcome.options = std::move(options);
  return outcome;
}

}  // namespace

CommandLineOutcome parse_command_line(const std::vector<std::string>& args, const EnvLookup& env) {
  auto split = split_arguments(args);
  if (!split) return error(split.error().message());

  if (split->has(Id::kHelp)) {
    // The name only labels the usage line, so a name that is not text is shown
    // with replacement characters rather than refused.
    const std::string program = args.empty() ? "..." : platform::decode_utf8_lossy(args[0]);
    return {CommandLineOutcome::kHelp, help_text(program), {}, false};
  }

  bool unstable = false;
  if (auto message = check_unstable_switch(*split, env, unstable)) return error(*message);
  return process(*split, unstable, env);
}

}  // namespace runner
