/*
 * Drives the command line parser through tables of argument lists and environments and checks what
 * comes back. Arguments are given a fixed program name, environment variables come from an
 * in-memory map turned into settings, and the parser's outcome is compared by kind and message, or
 * by the resulting run options when the run should go ahead. Many rows carry two or more faults at
 * once, so that the reported one pins the order of the processing steps; reordering steps in the
 * parser breaks those rows. A last test feeds in a large set of generated argument sequences and
 * checks general properties instead of exact results.
 */
#include "runner/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "runner/help_text.h"
#include "runner/testing/fake_env.h"

namespace runner {
namespace {

using Env = std::map<std::string, std::string>;

// The settings of an environment that holds `vars`.
Settings settings_of(Env vars) { return read_settings(testing::fake_env(std::move(vars))); }

// Parses `args` after a program name.
CommandLineOutcome parse(std::vector<std::string> args, Env env = {}) {
  // The name takes index 0, so the first argument of a test row sits at index 1. That is why the
  // row {"ok", "\xFF"} expects a complaint about argument 2.
  args.insert(args.begin(), "primer_first_run");
  return parse_command_line(args, settings_of(std::move(env)));
}

// For rows that must succeed. The expectation is not fatal, because a fatal assertion cannot be
// used in a function that returns a value: after a failure the message is logged and the caller
// goes on comparing the options of the failed outcome.
RunOptions run(std::vector<std::string> args, Env env = {}) {
  const CommandLineOutcome outcome = parse(std::move(args), std::move(env));
  EXPECT_EQ(outcome.kind, CommandLineOutcome::kRun) << outcome.text;
  return outcome.options;
}

// Only the environment half of the unstable switch; the command line must still say -X unstable
// before gated options are accepted.
const Env kUnstable = {{"TEST_RUNNER_UNSTABLE", "1"}};

// The map is taken by value, so shared constants passed in stay unchanged. emplace does not
// overwrite, so an environment that already holds TEST_RUNNER_UNSTABLE keeps its own value.
Env with_unstable(Env env) {
  env.emplace("TEST_RUNNER_UNSTABLE", "1");
  return env;
}

// Names let a failed comparison print "env failure" instead of a bare number.
const char* kind_name(CommandLineOutcome::Kind kind) {
  switch (kind) {
    case CommandLineOutcome::kHelp:
      return "help";
    case CommandLineOutcome::kError:
      return "error";
    case CommandLineOutcome::kEnvFailure:
      return "env failure";
    case CommandLineOutcome::kRun:
      return "run";
  }
  // Reached only by a value that matches no enumerator. The switch has no default, so compilers
  // that warn about unhandled enumerators can point at a newly added kind.
  return "?";
}

// One table row. `prefix` comes last and has a default, so rows that compare the whole message
// simply leave it out.
struct OutcomeCase {
  std::vector<std::string> args;
  Env env;
  CommandLineOutcome::Kind kind;
  std::string text;     // the whole message, or its start when `prefix`
  bool prefix = false;  // for messages whose remainder is ours to word
};

// Puts each argument in brackets so that empty ones and blanks stay visible in a failure: {"",
// "-"} becomes "[] [-] ".
std::string describe(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& arg : args) out += "[" + arg + "] ";
  return out;
}

// Runs each row through the parser and goes on after a mismatch, so one run reports all the
// failing rows. The arguments are attached to each expectation because the line number alone would
// not tell which row failed.
void check(const std::vector<OutcomeCase>& cases) {
  for (const OutcomeCase& c : cases) {
    const CommandLineOutcome outcome = parse(c.args, c.env);
    // One side is a std::string so that the characters are compared; two plain char pointers would
    // be compared by address.
    EXPECT_EQ(kind_name(outcome.kind), std::string(kind_name(c.kind))) << describe(c.args);
    // The help text is long and is compared in full elsewhere, so the `text` of a help row is
    // ignored and left empty. A kRun row is not skipped: its empty text demands that the outcome
    // carries no message.
    if (c.kind == CommandLineOutcome::kHelp) continue;
    if (c.prefix) {
      // substr clamps to the length of the message, so a message shorter than the expected start
      // gives a plain mismatch and does not throw.
      EXPECT_EQ(outcome.text.substr(0, c.text.size()), c.text) << describe(c.args);
    } else {
      EXPECT_EQ(outcome.text, c.text) << describe(c.args);
    }
  }
}

// Short names that keep the tables readable. kRun has none, so rows that expect success spell it
// out.
constexpr auto kError = CommandLineOutcome::kError;
constexpr auto kEnvFailure = CommandLineOutcome::kEnvFailure;
constexpr auto kHelp = CommandLineOutcome::kHelp;

// Faults found while the arguments are split, before any value is judged. In a cluster of short
// options each character is looked up in turn: "-qx" accepts q and reports x, and "-q=1" reports
// '=' because short options do not treat it as a separator. The two bytes C3 A9 are one character
// and are reported together. Repetitions are counted per option, not per spelling, so "-q" with
// "--quiet" is a repetition reported under the long name.
TEST(CommandLine, SplittingErrors) {
  check({
      {{"--foo"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"--foo=bar"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"--=x"}, {}, kError, "Unrecognized option: ''"},
      {{"---list"}, {}, kError, "Unrecognized option: '-list'"},
      {{"-qx"}, {}, kError, "Unrecognized option: 'x'"},
      {{"-q=1"}, {}, kError, "Unrecognized option: '='"},
      {{"-\xC3\xA9"}, {}, kError, "Unrecognized option: '\xC3\xA9'"},
      {{"--X", "unstable"}, {}, kError, "Unrecognized option: 'X'"},
      {{"--logfile"}, {}, kError, "Argument to option 'logfile' missing"},
      {{"--list", "-X"}, {}, kError, "Argument to option 'X' missing"},
      {{"--exact=yes"}, {}, kError, "Option 'exact' does not take an argument"},
      {{"--exact="}, {}, kError, "Option 'exact' does not take an argument"},
      {{"--nocapture=0"}, {}, kError, "Option 'nocapture' does not take an argument"},
      {{"-q", "--quiet"}, {}, kError, "Option 'quiet' given more than once"},
      {{"--list", "--list"}, {}, kError, "Option 'list' given more than once"},
      {{"--nocapture", "--nocapture"}, {}, kError, "Option 'nocapture' given more than once"},
      {{"-Xunstable", "-X", "unstable"}, {}, kError, "Option 'X' given more than once"},
      {{"--color=auto", "--color", "auto"}, {}, kError, "Option 'color' given more than once"},
      // Left to right: the first faulty argument is reported.
      {{"--foo", "--bar"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"--exact=1", "--foo"}, {}, kError, "Option 'exact' does not take an argument"},
      // Repetitions only after the last argument, the first in table order.
      {{"--list", "--list", "--foo"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"-q", "-q", "--list", "--list"}, {}, kError, "Option 'list' given more than once"},
      {{"--shuffle", "--shuffle", "--ignored", "--ignored"},
       {},
       kError,
       "Option 'ignored' given more than once"},
  });
}

// The encoding check runs left to right together with the splitting: "\xFF" before "--foo" is
// reported itself, but after "--foo" it is never reached. Option values and arguments after "--"
// are checked as well. C3 is a lead byte without its continuation, and ED A0 80 would encode a
// surrogate, which UTF-8 forbids. In the help row the bad argument wins, since help is judged only
// once splitting has succeeded.
TEST(CommandLine, ArgumentsThatAreNotTextAreRefusedWithTheirPosition) {
  check({
      {{"ok", "\xFF"}, {}, kError, "argument 2 is not valid UTF-8"},
      {{"--logfile", "\xC3"}, {}, kError, "argument 2 is not valid UTF-8"},
      {{"--", "\xED\xA0\x80"}, {}, kError, "argument 2 is not valid UTF-8"},
      {{"\xFF", "--foo"}, {}, kError, "argument 1 is not valid UTF-8"},
      {{"--foo", "\xFF"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"--help", "--skip=\xFF"}, {}, kError, "argument 2 is not valid UTF-8"},
  });
  // The program name is only shown, never refused.
  const CommandLineOutcome help = parse_command_line({"prog\xFF", "-h"}, settings_of({}));
  // Fatal, because the comparison below makes sense only for a help text.
  ASSERT_EQ(help.kind, CommandLineOutcome::kHelp);
  // Only the first line is compared. The byte FF appears there as EF BF BD, the UTF-8 form of the
  // replacement character U+FFFD.
  EXPECT_EQ(help.text.substr(0, help.text.find('\n')),
            "Usage: prog\xEF\xBF\xBD [OPTIONS] [FILTERS...]");
}

// The help rows carry faults of later steps, such as zero threads, an unknown -X value, a bad
// color or a bad time setting, and none of them may surface. The error rows hold splitting faults,
// which come first even when the help option is typed before them; giving help in both spellings
// is itself such a fault.
TEST(CommandLine, HelpWinsOverEverythingButSplitting) {
  check({
      {{"--help"}, {}, kHelp, ""},
      {{"-h", "--test-threads", "0"}, {}, kHelp, ""},
      {{"--shuffle", "--fail-fast", "-X", "nope", "--color=red", "-h"}, {}, kHelp, ""},
      {{"-qh"}, {}, kHelp, ""},
      {{"-h", "--report-time"}, {{"TEST_RUNNER_TIME_UNIT", "bad"}}, kHelp, ""},
      {{"--help", "--foo"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"--foo", "--help"}, {}, kError, "Unrecognized option: 'foo'"},
      {{"-h", "--help"}, {}, kError, "Option 'help' given more than once"},
  });
  // The full text is compared here because the table check skips it for help outcomes.
  const CommandLineOutcome outcome = parse({"--help"});
  EXPECT_EQ(outcome.text, help_text("primer_first_run"));
}

// Gated options need two things together: TEST_RUNNER_UNSTABLE in the environment and -X unstable
// among the arguments. Presence of the variable is enough, so "0" and the empty string count as
// well, while a different variable with the same beginning does not.
TEST(CommandLine, UnstableSwitchAndGatedOptions) {
  // Starts with the quote that closes the flag's name, so "The \"shuffle" + gate reads: The
  // "shuffle" flag is only accepted. The messages for --shuffle-seed and for the formats are
  // worded differently and are written out in their rows.
  const std::string gate = "\" flag is only accepted";
  check({
      // -X is judged before the gated flags.
      {{"-X", "unstable", "--shuffle"},
       {},
       kError,
       "the option `-X` is only accepted when unstable features are available",
       true},
      {{"-Xunstable"},
       {{"TEST_RUNNER_OTHER", "1"}},
       kError,
       "the option `-X` is only accepted",
       true},
      {{"-X", "stable", "--fail-fast"},
       kUnstable,
       kError,
       "the value `stable` of `-X` is not recognized",
       true},
      {{"-X", "unstable", "--fail-fast"},
       {{"TEST_RUNNER_UNSTABLE", "0"}},
       CommandLineOutcome::kRun,
       ""},
      {{"-X", "unstable", "--fail-fast"},
       {{"TEST_RUNNER_UNSTABLE", ""}},
       CommandLineOutcome::kRun,
       ""},
      // The setting alone enables nothing.
      {{"--fail-fast"}, kUnstable, kError, "The \"fail-fast" + gate, true},
      {{"--force-run-in-process"}, {}, kError, "The \"force-run-in-process" + gate, true},
      {{"--exclude-should-panic"}, {}, kError, "The \"exclude-should-panic" + gate, true},
      {{"--report-time"}, {}, kError, "The \"report-time" + gate, true},
      {{"--ensure-time"}, {}, kError, "The \"ensure-time" + gate, true},
      {{"--shuffle"}, {}, kError, "The \"shuffle" + gate, true},
      {{"--shuffle-seed", "1"}, {}, kError, "The \"shuffle-seed\" option is only accepted", true},
      {{"--format", "json"}, kUnstable, kError, "The \"json\" format is only accepted", true},
      {{"--format=junit"}, {}, kError, "The \"junit\" format is only accepted", true},
      // Gated flags in their fixed order, whatever the order typed.
      {{"--ensure-time", "--exclude-should-panic"},
       {},
       kError,
       "The \"exclude-should-panic" + gate,
       true},
      {{"--fail-fast", "--force-run-in-process"},
       {},
       kError,
       "The \"force-run-in-process" + gate,
       true},
      {{"--shuffle", "--report-time"}, {}, kError, "The \"report-time" + gate, true},
      {{"--shuffle-seed=x", "--shuffle"}, {}, kError, "The \"shuffle" + gate, true},
  });
  // Every gated message names the switch that lifts the gate.
  EXPECT_NE(parse({"--fail-fast"}).text.find("-X unstable"), std::string::npos);
}

// Values are judged strictly. A leading plus is accepted, so "+0" parses as zero and gets the
// message for zero, while a minus, a lone plus or a leading blank is an invalid digit.
// 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit number can hold.
// Color names are case-sensitive, and an unknown format gives the same message whether or not
// TEST_RUNNER_UNSTABLE is set.
TEST(CommandLine, ValueErrorsAndTheirOrder) {
  // The shared start of the parse errors for threads; each row adds the reason and the closing
  // parenthesis. Zero parses correctly and therefore has a message of its own.
  const std::string threads = "argument for --test-threads must be a number > 0 (error: ";
  check({
      {{"--test-threads", "0"}, {}, kError, "argument for --test-threads must not be 0"},
      {{"--test-threads=0"}, {}, kError, "argument for --test-threads must not be 0"},
      {{"--test-threads=+0"}, {}, kError, "argument for --test-threads must not be 0"},
      {{"--test-threads="}, {}, kError, threads + "cannot parse integer from empty string)"},
      {{"--test-threads", "-1"}, {}, kError, threads + "invalid digit found in string)"},
      {{"--test-threads", "+"}, {}, kError, threads + "invalid digit found in string)"},
      {{"--test-threads", " 2"}, {}, kError, threads + "invalid digit found in string)"},
      {{"--test-threads", "18446744073709551616"},
       {},
       kError,
       threads + "number too large to fit in target type)"},
      {{"-Xunstable", "--shuffle-seed", "x"},
       kUnstable,
       kError,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"-Xunstable", "--shuffle-seed="},
       kUnstable,
       kError,
       "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
       "string)"},
      {{"--color", "blue"},
       {},
       kError,
       "argument for --color must be auto, always, or never (was blue)"},
      {{"--color="}, {}, kError, "argument for --color must be auto, always, or never (was )"},
      {{"--color", "Always"},
       {},
       kError,
       "argument for --color must be auto, always, or never (was Always)"},
      {{"--format", "xml"},
       {},
       kError,
       "argument for --format must be pretty, terse, json or junit (was xml)"},
      {{"--format", "xml"},
       kUnstable,
       kError,
       "argument for --format must be pretty, terse, json or junit (was xml)"},
      {{"--ignored", "--include-ignored"},
       {},
       kError,
       "the options --include-ignored and --ignored are mutually exclusive"},
      // Processing order: mutual exclusion, threads, color, format.
      {{"--format=x", "--color=x", "--test-threads=0", "--include-ignored", "--ignored"},
       {},
       kError,
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--format=x", "--color=x", "--test-threads=0"},
       {},
       kError,
       "argument for --test-threads must not be 0"},
      {{"--format=x", "--color=x"},
       {},
       kError,
       "argument for --color must be auto, always, or never (was x)"},
      {{"--ignored", "--include-ignored", "--shuffle"}, {}, kError, "The \"shuffle\" flag", true},
      // The logfile warning comes only after success.
      {{"--logfile", "out.log", "--color", "blue"},
       {},
       kError,
       "argument for --color must be auto, always, or never (was blue)"},
  });
}

// Bad settings are reported as environment failures, and only when the step that needs them is
// reached. An empty seed counts as set and fails, unlike a missing one. For the thresholds, "750"
// lacks the comma, "x,750" has a first part that is not a number, and "2000,1000" parses but puts
// the warning time above the critical time. The rows with two faults fix the order of the steps.
TEST(CommandLine, EnvironmentFailures) {
  check({
      {{"-Xunstable"},
       with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", "soon"}}),
       kEnvFailure,
       "TEST_RUNNER_SHUFFLE_SEED is `soon`, should be a number."},
      {{"-Xunstable"},
       with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", ""}}),
       kEnvFailure,
       "TEST_RUNNER_SHUFFLE_SEED is ``, should be a number."},
      // Not read without unstable options, nor when the option gives the seed.
      {{}, with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", "soon"}}), CommandLineOutcome::kRun, ""},
      {{"-Xunstable", "--shuffle-seed=3"},
       with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", "soon"}}),
       CommandLineOutcome::kRun,
       ""},
      {{"-Xunstable", "--report-time"},
       with_unstable({{"TEST_RUNNER_TIME_INTEGRATION", "750"}}),
       kEnvFailure,
       "Duration variable TEST_RUNNER_TIME_INTEGRATION expected to have 2 numbers separated by "
       "comma, but got 750"},
      {{"-Xunstable", "--ensure-time"},
       with_unstable({{"TEST_RUNNER_TIME_INTEGRATION", "x,750"}}),
       kEnvFailure,
       "Duration value in variable TEST_RUNNER_TIME_INTEGRATION is expected to be a number, but "
       "got x"},
      {{"-Xunstable", "--report-time"},
       with_unstable({{"TEST_RUNNER_TIME_INTEGRATION", "2000,1000"}}),
       kEnvFailure,
       "Test execution warn time should be less or equal to the critical time"},
      // Thresholds are read only when times are requested.
      {{}, {{"TEST_RUNNER_TIME_INTEGRATION", "750"}}, CommandLineOutcome::kRun, ""},
      // Time settings (step 5) before the shuffle seed (step 7).
      {{"-Xunstable", "--report-time", "--shuffle-seed=x"},
       with_unstable({{"TEST_RUNNER_TIME_UNIT", "1"}}),
       kEnvFailure,
       "Duration variable TEST_RUNNER_TIME_UNIT",
       true},
      // Threshold settings before the shuffle check, seed setting before ignore modes.
      {{"-Xunstable", "--ignored", "--include-ignored"},
       with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", "x"}}),
       kEnvFailure,
       "TEST_RUNNER_SHUFFLE_SEED is `x`, should be a number."},
  });
}

// A setting whose value is not text is a failure where the command line
// needs the setting, in the order of the steps, and nothing where it does
// not: the same points at which a bad value of it stops processing.
TEST(CommandLine, SettingsThatAreNotTextFailWhereTheyAreNeeded) {
  // The byte FF cannot occur anywhere in valid UTF-8.
  const std::string not_text = "\xFF";
  // Builds the expected message, in which the bad byte is shown as the replacement character. The
  // name is converted first because a string_view cannot be joined to a string with + in C++20.
  const auto fault = [](std::string_view name) {
    return std::string(name) + " is `\xEF\xBF\xBD`, should be valid Unicode text.";
  };
  // The rows come largely in pairs: the same bad setting fails when it is consulted and is
  // harmless when it is not. An option that already decides the matter makes its setting
  // irrelevant, so --shuffle hides a bad TEST_RUNNER_SHUFFLE and --nocapture a bad
  // TEST_RUNNER_NOCAPTURE. The capture setting is consulted even without -X unstable.
  check({
      {{"-Xunstable"},
       {{"TEST_RUNNER_UNSTABLE", not_text}},
       kEnvFailure,
       fault("TEST_RUNNER_UNSTABLE")},
      {{}, {{"TEST_RUNNER_UNSTABLE", not_text}}, CommandLineOutcome::kRun, ""},
      {{"-Xunstable"},
       with_unstable({{"TEST_RUNNER_SHUFFLE", not_text}}),
       kEnvFailure,
       fault("TEST_RUNNER_SHUFFLE")},
      {{"-Xunstable", "--shuffle"},
       with_unstable({{"TEST_RUNNER_SHUFFLE", not_text}}),
       CommandLineOutcome::kRun,
       ""},
      {{"-Xunstable"},
       with_unstable({{"TEST_RUNNER_SHUFFLE_SEED", not_text}}),
       kEnvFailure,
       fault("TEST_RUNNER_SHUFFLE_SEED")},
      {{"-Xunstable", "--report-time"},
       with_unstable({{"TEST_RUNNER_TIME_DOCTEST", not_text}}),
       kEnvFailure,
       fault("TEST_RUNNER_TIME_DOCTEST")},
      {{}, {{"TEST_RUNNER_TIME_DOCTEST", not_text}}, CommandLineOutcome::kRun, ""},
      {{}, {{"TEST_RUNNER_NOCAPTURE", not_text}}, kEnvFailure, fault("TEST_RUNNER_NOCAPTURE")},
      {{"--nocapture"}, {{"TEST_RUNNER_NOCAPTURE", not_text}}, CommandLineOutcome::kRun, ""},
      // Capture (step 10) after the ignore modes (step 8).
      {{"--ignored", "--include-ignored"},
       {{"TEST_RUNNER_NOCAPTURE", not_text}},
       kError,
       "the options --include-ignored and --ignored are mutually exclusive"},
  });
}

TEST(CommandLine, DefaultsWithoutArguments) {
  // Calls the parser directly, because the parse helper would add a program name and the
  // completely empty argument list could not be tested.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"primer_first_run"}}) {
    const CommandLineOutcome outcome = parse_command_line(args, settings_of({}));
    // Options are meaningful only for a run, so the test stops here on any other kind.
    ASSERT_EQ(outcome.kind, CommandLineOutcome::kRun);
    const RunOptions& o = outcome.options;
    EXPECT_FALSE(outcome.logfile_warning);
    EXPECT_TRUE(o.filters.empty());
    EXPECT_TRUE(o.skip.empty());
    EXPECT_FALSE(o.exact || o.list || o.run_benchmarks || o.no_capture || o.fail_fast ||
                 o.shuffle || o.exclude_should_fail || o.force_run_in_process || o.show_output);
    EXPECT_TRUE(o.run_tests);
    EXPECT_EQ(o.ignored, IgnoredMode::kNormal);
    // These are tested for being set at all: without the matching option or setting they hold no
    // value, which lets later code tell "not given" from a given value.
    EXPECT_FALSE(o.test_threads || o.shuffle_seed || o.time || o.logfile);
    EXPECT_EQ(o.color, ColorChoice::kAuto);
    EXPECT_EQ(o.format, Format::kPretty);
  }
}

TEST(CommandLine, FreeArgumentsBecomeFilters) {
  // Options and filters may be mixed, so --exact between "a" and "b" still works as an option. The
  // first "--" ends the options and is dropped; after it everything is a filter, including option
  // spellings and a second "--".
  EXPECT_EQ(run({"a", "--exact", "b", "--", "--list", "-q", "--"}).filters,
            (std::vector<std::string>{"a", "b", "--list", "-q", "--"}));
  EXPECT_FALSE(run({"--", "--list"}).list);
  // An empty argument and a lone dash are ordinary filters, not faulty options.
  EXPECT_EQ(run({"", "-"}).filters, (std::vector<std::string>{"", "-"}));
  // A value is the next argument verbatim, even "--" or an option's spelling.
  const RunOptions o = run({"--skip", "--list", "--skip=b", "--logfile", "--", "x"});
  // --skip consumed "--list" as its value, and being repeatable it collected "b" as well.
  EXPECT_EQ(o.skip, (std::vector<std::string>{"--list", "b"}));
  // Because "--" was consumed as the value of --logfile, it did not end the options here.
  EXPECT_EQ(o.logfile, "--");
  EXPECT_EQ(o.filters, (std::vector<std::string>{"x"}));
  EXPECT_FALSE(o.list);
  // An empty value after the equals sign is still a value, so it is kept as an empty entry and not
  // reported as missing.
  EXPECT_EQ(run({"--skip="}).skip, (std::vector<std::string>{""}));
}

TEST(CommandLine, FlagsSetTheirOptions) {
  RunOptions o = run({"--exact", "--list", "--show-output", "--include-ignored", "--test-threads",
                      "+4", "--color=never", "--logfile=run.log"});
  EXPECT_TRUE(o.exact && o.list && o.show_output);
  EXPECT_EQ(o.ignored, IgnoredMode::kIncludeIgnored);
  // The leading plus of "+4" is accepted.
  EXPECT_EQ(o.test_threads, 4u);
  EXPECT_EQ(o.color, ColorChoice::kNever);
  EXPECT_EQ(o.logfile, "run.log");
  // Uses parse, since run hands back the options alone and the warning flag sits beside them in
  // the outcome.
  EXPECT_TRUE(parse({"--logfile", "run.log"}).logfile_warning);

  EXPECT_EQ(run({"--ignored"}).ignored, IgnoredMode::kOnlyIgnored);
  EXPECT_EQ(run({"--color", "always"}).color, ColorChoice::kAlways);
  EXPECT_EQ(run({"--color", "auto"}).color, ColorChoice::kAuto);

  // --bench alone turns the tests off although they run by default; adding --test brings them
  // back, and --test alone equals the default.
  o = run({"--bench"});
  EXPECT_TRUE(o.run_benchmarks);
  EXPECT_FALSE(o.run_tests);
  o = run({"--bench", "--test"});
  EXPECT_TRUE(o.run_benchmarks && o.run_tests);
  o = run({"--test"});
  EXPECT_TRUE(o.run_tests);
  EXPECT_FALSE(o.run_benchmarks);

  // Both halves of the unstable switch are given, as these three flags are refused otherwise. The
  // option --exclude-should-panic fills the field exclude_should_fail.
  o = run({"-X", "unstable", "--fail-fast", "--force-run-in-process", "--exclude-should-panic"},
          kUnstable);
  EXPECT_TRUE(o.fail_fast && o.force_run_in_process && o.exclude_should_fail);
}

TEST(CommandLine, FormatAndQuiet) {
  EXPECT_EQ(run({"-q"}).format, Format::kTerse);
  EXPECT_EQ(run({"--quiet"}).format, Format::kTerse);
  // An explicit format beats --quiet, which on its own selects the terse format.
  EXPECT_EQ(run({"--quiet", "--format", "pretty"}).format, Format::kPretty);
  EXPECT_EQ(run({"--format=terse"}).format, Format::kTerse);
  EXPECT_EQ(run({"-Xunstable", "--format=json"}, kUnstable).format, Format::kJson);
  // In the cluster "-qXunstable", q is a flag and X takes the rest of the argument as its value,
  // so this equals -q -X unstable. The explicit format again wins over the quiet flag.
  EXPECT_EQ(run({"-qXunstable", "--format", "junit"}, kUnstable).format, Format::kJunit);
}

TEST(CommandLine, CaptureSwitches) {
  EXPECT_TRUE(run({"--no-capture"}).no_capture);
  EXPECT_TRUE(run({"--nocapture"}).no_capture);
  // The two spellings are separate options that set the same field, so giving both is accepted,
  // whereas --nocapture twice is a repetition error.
  EXPECT_TRUE(run({"--nocapture", "--no-capture"}).no_capture);
  // The option wins over the setting, even over "0", which by itself keeps capture on.
  EXPECT_TRUE(run({"--nocapture"}, {{"TEST_RUNNER_NOCAPTURE", "0"}}).no_capture);
  EXPECT_FALSE(run({}, {{"TEST_RUNNER_NOCAPTURE", "0"}}).no_capture);
  // Only the exact text "0" keeps capture on among these values; an empty value, "1" and "00" all
  // turn it off, so the setting is compared as text and not as a number.
  EXPECT_TRUE(run({}, {{"TEST_RUNNER_NOCAPTURE", ""}}).no_capture);
  EXPECT_TRUE(run({}, {{"TEST_RUNNER_NOCAPTURE", "1"}}).no_capture);
  EXPECT_TRUE(run({}, {{"TEST_RUNNER_NOCAPTURE", "00"}}).no_capture);
}

TEST(CommandLine, ShuffleFromOptionsAndSettings) {
  EXPECT_TRUE(run({"-Xunstable", "--shuffle"}, kUnstable).shuffle);
  // The largest unsigned 64-bit number, with a plus sign, must arrive without overflow or loss.
  EXPECT_EQ(run({"-Xunstable", "--shuffle-seed", "+18446744073709551615"}, kUnstable).shuffle_seed,
            18446744073709551615ULL);
  // The settings count only with unstable options enabled.
  const Env settings = {{"TEST_RUNNER_SHUFFLE", "1"}, {"TEST_RUNNER_SHUFFLE_SEED", "77"}};
  // TEST_RUNNER_UNSTABLE is present here but -X is not, so both shuffle settings are ignored. The
  // next call differs only by adding -X unstable and picks them up.
  RunOptions o = run({}, with_unstable(settings));
  EXPECT_FALSE(o.shuffle);
  EXPECT_FALSE(o.shuffle_seed);
  o = run({"-Xunstable"}, with_unstable(settings));
  EXPECT_TRUE(o.shuffle);
  EXPECT_EQ(o.shuffle_seed, 77u);
  // "0" leaves shuffling off, while an empty value turns it on, as with the capture setting.
  EXPECT_FALSE(run({"-Xunstable"}, with_unstable({{"TEST_RUNNER_SHUFFLE", "0"}})).shuffle);
  EXPECT_TRUE(run({"-Xunstable"}, with_unstable({{"TEST_RUNNER_SHUFFLE", ""}})).shuffle);
  // The seed typed as an option, 5, takes precedence over the 77 of the environment.
  EXPECT_EQ(run({"-Xunstable", "--shuffle-seed=5"}, with_unstable(settings)).shuffle_seed, 5u);
}

TEST(CommandLine, TimeOptions) {
  // The setting holds the warning time and then the critical time, so "10,20" must give a critical
  // time of 20 for integration tests. The thresholds for unit tests have no setting here and keep
  // their default, a critical time of 100.
  RunOptions o = run({"-Xunstable", "--report-time"},
                     with_unstable({{"TEST_RUNNER_TIME_INTEGRATION", "10,20"}}));
  // Fatal, because the lines below read through o.time, which must not be done when it is empty.
  ASSERT_TRUE(o.time);
  EXPECT_FALSE(o.time->error_on_excess);
  EXPECT_EQ(o.time->integration.critical.count(), 20);
  EXPECT_EQ(o.time->unit.critical.count(), 100);
  o = run({"-Xunstable", "--ensure-time"}, kUnstable);
  ASSERT_TRUE(o.time);
  EXPECT_TRUE(o.time->error_on_excess);
  // Both options together act like --ensure-time alone: exceeding the critical time counts as an
  // error.
  o = run({"-Xunstable", "--report-time", "--ensure-time"}, kUnstable);
  ASSERT_TRUE(o.time);
  EXPECT_TRUE(o.time->error_on_excess);
}

TEST(CommandLine, EveryShortCombinationGivesAnOutcome) {
  // Every sequence of up to three of these tokens must give a well-formed
  // outcome: no crash, no empty error, help only when asked for.
  const std::vector<std::string> tokens = {"",
                                           "-",
                                           "--",
                                           "--=",
                                           "-X",
                                           "unstable",
                                           "-qX",
                                           "--logfile",
                                           "--skip",
                                           "--skip=",
                                           "--help",
                                           "-h",
                                           "-q",
                                           "--quiet",
                                           "--exact=1",
                                           "--format",
                                           "json",
                                           "--color=",
                                           "--test-threads",
                                           "0",
                                           "--shuffle",
                                           "--shuffle-seed",
                                           "\xFF",
                                           "-\xC3\xA9",
                                           "--nocapture",
                                           "--no-capture",
                                           "--ignored",
                                           "--include-ignored",
                                           "--report-time"};
  // The bad time setting lets sequences such as -X, unstable, --report-time end in an environment
  // failure, so that this kind of outcome is covered too.
  const Env env = with_unstable({{"TEST_RUNNER_TIME_UNIT", "x"}});
  // Starts with the empty sequence, which is tested as well. With 29 tokens the total is 1 + 29 +
  // 841 + 24389 = 25260 sequences.
  std::vector<std::vector<std::string>> sequences = {{}};
  for (int length = 0; length < 3; ++length) {
    std::vector<std::vector<std::string>> longer;
    for (const auto& sequence : sequences) {
      // Extends only the sequences added by the previous round. Without this, shorter ones would
      // be extended again and the list would fill with duplicates.
      if (static_cast<int>(sequence.size()) != length) continue;
      for (const std::string& token : tokens) {
        longer.push_back(sequence);
        longer.back().push_back(token);
      }
    }
    // Appended after the loop over `sequences` has ended, because growing the vector during that
    // loop could invalidate its iterators.
    sequences.insert(sequences.end(), longer.begin(), longer.end());
  }
  for (const auto& sequence : sequences) {
    const CommandLineOutcome outcome = parse(sequence, env);
    // Checked in one direction only: help requires that it was asked for, but not the reverse. In
    // {"--skip", "-h"} the "-h" is a value, and in {"--", "-h"} it is a filter, so neither asks
    // for help.
    const bool asked_for_help =
        std::find(sequence.begin(), sequence.end(), "-h") != sequence.end() ||
        std::find(sequence.begin(), sequence.end(), "--help") != sequence.end();
    if (outcome.kind == CommandLineOutcome::kHelp) {
      EXPECT_TRUE(asked_for_help) << describe(sequence);
    } else if (outcome.kind != CommandLineOutcome::kRun) {
      // An error or environment failure without a message would leave the user with no reason for
      // the stop. A run is exempt, as it has nothing to report.
      EXPECT_FALSE(outcome.text.empty()) << describe(sequence);
    }
  }
}

}  // namespace
}  // namespace runner
