/*
 * Turns the arguments and the environment's settings into one outcome: run with options, show
 * help, or stop with an error. Splitting comes first, then help, then `-X`, whose answer decides
 * whether the later steps accept unstable options. Each of those steps fills its part of the
 * shared RunOptions and returns none to go on, or an outcome that is handed back at once. The
 * order of steps thus decides which error is reported when several apply. A setting that could not
 * be read stops the run only when a step needs it.
 */
#include "runner/command_line.h"

#include <optional>
#include <string_view>

#include "platform/utf8.h"
#include "runner/arg_split.h"
#include "runner/help_text.h"
#include "runner/settings.h"

namespace runner {
namespace {

using Id = OptionId;
// A step either passes (none) or ends processing with this outcome.
using Stop = std::optional<CommandLineOutcome>;

CommandLineOutcome error(std::string message) {
  return {CommandLineOutcome::kError, std::move(message), {}, false};
}

CommandLineOutcome env_failure(const platform::Error& failure) {
  return {CommandLineOutcome::kEnvFailure, failure.message(), {}, false};
}

// An unstable-only flag, option or format used without `-X unstable`.
CommandLineOutcome gated(std::string_view name, std::string_view what) {
  return error("The \"" + std::string(name) + "\" " + std::string(what) +
               " is only accepted when unstable options are enabled with `-X unstable`");
}

// -X: accepted only when TEST_RUNNER_UNSTABLE is present, and only with the
// value `unstable`. Sets `unstable` when it enables unstable options.
Stop unstable_switch(const SplitArguments& split, const Settings& settings, bool& unstable) {
  // Set before the early returns, so the caller has a definite answer even when `-X` is absent.
  unstable = false;
  if (!split.has(Id::kUnstable)) return std::nullopt;
  if (!settings.unstable) return env_failure(settings.unstable.error());
  // Availability is checked before the value, so with the variable unset, `-X` followed by a wrong
  // word reports the missing variable, not the word.
  if (!*settings.unstable) {
    return error(
        "the option `-X` is only accepted when unstable features are available "
        "(TEST_RUNNER_UNSTABLE is set)");
  }
  const std::string& value = split.value(Id::kUnstable);
  if (value != "unstable") {
    return error("the value `" + value +
                 "` of `-X` is not recognized; the one accepted value is unstable");
  }
  unstable = true;
  return std::nullopt;
}

// The unstable-only flags, checked in a fixed order, then the time thresholds.
Stop gated_flags_and_time(const SplitArguments& split, bool unstable, const Settings& settings,
                          RunOptions& options) {
  const struct {
    Id id;
    std::string_view name;
  } flags[] = {{Id::kForceRunInProcess, "force-run-in-process"},
               {Id::kExcludeShouldPanic, "exclude-should-panic"},
               {Id::kFailFast, "fail-fast"},
               {Id::kReportTime, "report-time"},
               {Id::kEnsureTime, "ensure-time"}};
  // The table's order settles which flag is named when several are given without `-X unstable`:
  // with both fail-fast and report-time, the message is about fail-fast.
  for (const auto& flag : flags) {
    if (split.has(flag.id) && !unstable) return gated(flag.name, "flag");
  }
  options.force_run_in_process = split.has(Id::kForceRunInProcess);
  options.exclude_should_fail = split.has(Id::kExcludeShouldPanic);
  options.fail_fast = split.has(Id::kFailFast);

  if (split.has(Id::kReportTime) || split.has(Id::kEnsureTime)) {
    // The time settings are looked at only when a time flag is given, so a bad threshold in the
    // environment does not disturb other runs.
    if (!settings.time) return env_failure(settings.time.error());
    options.time = *settings.time;
    // Either flag turns time reporting on, but --ensure-time alone decides whether an excess is an
    // error. Given together, they behave as --ensure-time.
    options.time->error_on_excess = split.has(Id::kEnsureTime);
  }
  return std::nullopt;
}

// --shuffle and --shuffle-seed, or their settings when unstable options are on.
Stop shuffle(const SplitArguments& split, bool unstable, const Settings& settings,
             RunOptions& options) {
  // A flag on the command line wins over the setting, which is then not read. Without the flag and
  // without unstable options, the setting is ignored and the default in RunOptions stands.
  if (split.has(Id::kShuffle)) {
    if (!unstable) return gated("shuffle", "flag");
    options.shuffle = true;
  } else if (unstable) {
    if (!settings.shuffle) return env_failure(settings.shuffle.error());
    options.shuffle = *settings.shuffle;
  }

  // Handled apart from --shuffle: a seed is stored even when shuffling was not asked for.
  if (split.has(Id::kShuffleSeed)) {
    if (!unstable) return gated("shuffle-seed", "option");
    const ParsedNumber seed = parse_u64(split.value(Id::kShuffleSeed));
    if (!seed.value) {
      return error(
          "argument for --shuffle-seed must be a number (error: " + std::string(seed.reason) + ")");
    }
    options.shuffle_seed = seed.value;
  } else if (unstable) {
    if (!settings.shuffle_seed) return env_failure(settings.shuffle_seed.error());
    options.shuffle_seed = *settings.shuffle_seed;
  }
  return std::nullopt;
}

// The options whose values are words or numbers: --test-threads, --color, --format.
Stop valued_options(const SplitArguments& split, bool unstable, RunOptions& options) {
  if (split.has(Id::kTestThreads)) {
    const ParsedNumber threads = parse_u64(split.value(Id::kTestThreads));
    if (!threads.value) {
      return error("argument for --test-threads must be a number > 0 (error: " +
                   std::string(threads.reason) + ")");
    }
    // Zero parses as a number, so it needs a refusal of its own, with a message of its own.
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

  // --quiet merely picks the starting format. An explicit --format replaces it, so --quiet with
  // --format pretty gives pretty output.
  options.format = split.has(Id::kQuiet) ? Format::kTerse : Format::kPretty;
  if (split.has(Id::kFormat)) {
    const std::string& value = split.value(Id::kFormat);
    if (value == "pretty") {
      options.format = Format::kPretty;
    } else if (value == "terse") {
      options.format = Format::kTerse;
    } else if (value == "json" || value == "junit") {
      // The gate comes after the value is recognized, so an unknown format gets the list of
      // accepted ones whether or not unstable options are on.
      if (!unstable) return gated(value, "format");
      options.format = value == "json" ? Format::kJson : Format::kJunit;
    } else {
      return error("argument for --format must be pretty, terse, json or junit (was " + value +
                   ")");
    }
  }
  return std::nullopt;
}

// Everything after help and -X.
CommandLineOutcome process(const SplitArguments& split, bool unstable, const Settings& settings) {
  RunOptions options;
  if (Stop stop = gated_flags_and_time(split, unstable, settings, options)) return *stop;
  if (Stop stop = shuffle(split, unstable, settings, options)) return *stop;

  // Refusing the pair here means at most one of the two assignments below takes effect, so their
  // order does not matter.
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
  // With neither flag, tests run. --bench alone turns them off, and --bench with --test runs both.
  options.run_tests = !split.has(Id::kBench) || split.has(Id::kTest);
  options.show_output = split.has(Id::kShowOutput);
  options.no_capture = split.has(Id::kNoCapture) || split.has(Id::kNoCaptureAlias);
  // The environment is asked only when neither spelling of the flag was given, so an unreadable
  // setting cannot stop a run that already says not to capture.
  if (!options.no_capture) {
    if (!settings.no_capture) return env_failure(settings.no_capture.error());
    options.no_capture = *settings.no_capture;
  }

  if (Stop stop = valued_options(split, unstable, options)) return *stop;

  CommandLineOutcome outcome{CommandLineOutcome::kRun, "", {}, false};
  if (split.has(Id::kLogfile)) {
    options.logfile = split.value(Id::kLogfile);
    // The path is kept in the options as well; this marks the outcome so that the caller knows the
    // option was used.
    outcome.logfile_warning = true;
  }
  // Moved last, as the options are spent afterwards; the logfile must be stored before this line.
  outcome.options = std::move(options);
  return outcome;
}

}  // namespace

CommandLineOutcome parse_command_line(const std::vector<std::string>& args,
                                      const Settings& settings) {
  auto split = split_arguments(args);
  // Arguments that cannot be split are reported even when --help is among them.
  if (!split) return error(split.error().message());

  // Help comes before `-X` and the settings, so it still works with a wrong `-X` value or an
  // unreadable environment.
  if (split->has(Id::kHelp)) {
    // The name only labels the usage line, so a name that is not text is shown
    // with replacement characters rather than refused.
    const std::string program = args.empty() ? "..." : platform::decode_utf8_lossy(args[0]);
    return {CommandLineOutcome::kHelp, help_text(program), {}, false};
  }

  bool unstable = false;
  if (Stop stop = unstable_switch(*split, settings, unstable)) return *stop;
  return process(*split, unstable, settings);
}

}  // namespace runner
