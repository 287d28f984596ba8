// GoogleTest's entry: InitGoogleTest reads GoogleTest's flags and leaves the
// rest of the command line to the runner; RUN_ALL_TESTS lists the tests in
// GoogleTest's layout, or hands them to the runner as its table, with
// GoogleTest's flags and variables said the runner's way.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "gtest/src/front_end.h"
#include "gtest/src/json_report.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runner/env_lookup.h"
#include "runner/isolation.h"
#include "runner/run.h"

namespace testing {
namespace internal {

GtestFlags& flags() {
  static GtestFlags value;
  return value;
}

namespace {

std::vector<std::string>& runner_arguments() {
  static std::vector<std::string> args;
  return args;
}

bool truthy(std::string_view value) { return value != "0" && value != "f" && value != "F"; }

int to_int(std::string_view value, int fallback) {
  try {
    return std::stoi(std::string(value));
  } catch (...) {
    return fallback;
  }
}

// Sets one flag by its name without the "gtest_" prefix; false for a name
// GoogleTest does not have.
bool set_flag(std::string_view name, std::string_view value, bool has_value) {
  GtestFlags& f = flags();
  if (name == "filter") {
    f.filter = std::string(value);
  } else if (name == "also_run_disabled_tests") {
    f.also_run_disabled = !has_value || truthy(value);
  } else if (name == "list_tests") {
    f.list_tests = !has_value || truthy(value);
  } else if (name == "shuffle") {
    f.shuffle = !has_value || truthy(value);
  } else if (name == "random_seed") {
    f.random_seed = to_int(value, 0);
  } else if (name == "repeat") {
    f.repeat = to_int(value, 1);
  } else if (name == "brief") {
    f.brief = !has_value || truthy(value);
  } else if (name == "color") {
    f.color = std::string(value);
  } else if (name == "output") {
    f.output = std::string(value);
  } else if (name == "fail_fast") {
    f.fail_fast = !has_value || truthy(value);
  } else if (name == "death_test_style") {
    f.death_test_style = std::string(value);
  } else if (name == "internal_run_death_test") {
    f.internal_run_death_test = to_int(value, 0);
  } else if (name == "print_time" || name == "catch_exceptions" || name == "break_on_failure" ||
             name == "throw_on_failure" || name == "death_test_use_fork" ||
             name == "stack_trace_depth" || name == "print_utf8" ||
             name == "recreate_environments_when_repeating" || name == "flagfile" ||
             name == "install_failure_signal_handler" || name == "stream_result_to") {
    // Accepted and without effect here: the runner prints and catches its way.
  } else {
    return false;
  }
  return true;
}

// Reads GoogleTest's variables (GTEST_FILTER, ...) before the command line,
// which overrides them.
void read_environment_flags() {
  static const char* const kNames[] = {"filter",    "also_run_disabled_tests",
                                       "shuffle",   "random_seed",
                                       "repeat",    "brief",
                                       "color",     "output",
                                       "fail_fast", "death_test_style"};
  for (const char* name : kNames) {
    std::string variable = "GTEST_";
    for (const char* p = name; *p; ++p) variable += static_cast<char>(std::toupper(*p));
    if (const auto value = platform::get_env(variable)) set_flag(name, *value, true);
  }
}

// The flag a `--gtest_x[=v]` (or `-gtest_x`, `/gtest_x`) argument sets;
// false when the argument is none of GoogleTest's.
bool take_gtest_flag(std::string_view arg) {
  std::size_t dashes = 0;
  while (dashes < arg.size() && dashes < 2 && (arg[dashes] == '-' || arg[dashes] == '/')) {
    ++dashes;
  }
  if (dashes == 0) return false;
  arg.remove_prefix(dashes);
  if (!arg.starts_with("gtest_")) return false;
  arg.remove_prefix(6);
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
  if (!set_flag(name, value, equals != std::string_view::npos)) {
    std::fprintf(stderr, "WARNING: unrecognised GoogleTest flag --gtest_%.*s, ignored\n",
                 static_cast<int>(name.size()), name.data());
  }
  return true;
}

bool g_initialised = false;

bool is_disabled(const TestRecord& record) {
  const auto disabled = [](std::string_view name) {
    // "Prefix/DISABLED_Suite", "DISABLED_Name/3".
    if (name.starts_with("DISABLED_")) return true;
    return name.find("/DISABLED_") != std::string_view::npos;
  };
  return disabled(record.spec.suite) || disabled(record.spec.name);
}

// GoogleTest's listing: each suite ("Suite.") in the order it first
// appears, then its tests indented, with the type or value parameter as a
// comment.
int list_tests(const std::vector<const TestRecord*>& selected) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<const TestRecord*>> by_suite;
  for (const TestRecord* record : selected) {
    auto& tests = by_suite[record->spec.suite];
    if (tests.empty()) order.push_back(record->spec.suite);
    tests.push_back(record);
  }
  std::string out;
  for (const std::string& suite : order) {
    const auto& tests = by_suite[suite];
    out += suite + ".";
    if (!tests.front()->spec.type_param.empty()) {
      out += "  # TypeParam = " + tests.front()->spec.type_param;
    }
    out += "\n";
    for (const TestRecord* record : tests) {
      out += "  " + record->spec.name;
      if (!record->spec.value_param.empty()) {
        out += "  # GetParam() = " + record->spec.value_param;
      }
      out += "\n";
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

// --gtest_output=FORMAT[:PATH] for FORMAT "xml" or "json": the report's
// path, test_detail.FORMAT by default or, for a directory (ending in a
// separator), the executable's name there with the format's extension.
std::optional<std::string> output_path(std::string_view format) {
  std::string_view output = flags().output;
  if (!output.starts_with(format)) return std::nullopt;
  output.remove_prefix(format.size());
  if (!output.empty() && output.front() != ':') return std::nullopt;
  std::string path =
      output.size() > 1 ? std::string(output.substr(1)) : "test_detail." + std::string(format);
  if (path.ends_with('/') || path.ends_with('\\')) {
    std::string program = runner_arguments().empty() ? "test" : runner_arguments().front();
    const std::size_t slash = program.find_last_of("/\\");
    if (slash != std::string::npos) program = program.substr(slash + 1);
    if (program.size() > 4 && program.ends_with(".exe")) program.resize(program.size() - 4);
    path += program + "." + std::string(format);
  }
  return path;
}

// What the JSON report needs of each test: its names, place and order of
// registration, and the failures this process saw.
JsonReport::Describe json_describer() {
  auto order = std::make_shared<std::map<const void*, std::size_t>>();
  std::size_t index = 0;
  for (const TestRecord& record : all_tests()) (*order)[&record] = index++;
  return [order](const runner::TestDescriptor& desc) {
    const TestRecord& record = *static_cast<const TestRecord*>(desc.case_data);
    JsonTestFacts facts;
    facts.suite = record.spec.suite;
    facts.name = record.spec.name;
    facts.file = record.spec.file;
    facts.line = record.spec.line;
    facts.type_param = record.spec.type_param;
    facts.value_param = record.spec.value_param;
    facts.order = order->at(&record);
    facts.failures = failures_of(record);
    return facts;
  };
}

// The environment as the runner reads it: GoogleTest's sharding variables
// stand for the runner's own unless those are set, and an XML output flag
// names the report file. Tests run one at a time unless the run asks for
// more (TEST_RUNNER_THREADS, or --test-threads, which the runner puts
// first) or gives each test a process of its own: a suite written for
// GoogleTest's serial runs shares its process's state between tests.
runner::EnvLookup runner_environment() {
  std::map<std::string, std::string, std::less<>> overrides;
  if (!platform::get_env("TEST_RUNNER_THREADS") &&
      platform::get_env("TEST_RUNNER_ISOLATION") != std::optional<std::string>("process")) {
    overrides["TEST_RUNNER_THREADS"] = "1";
  }
  const auto alias = [&](const char* runner_name, const char* gtest_name) {
    if (platform::get_env(runner_name)) return;
    if (const auto value = platform::get_env(gtest_name)) overrides[runner_name] = *value;
  };
  alias("TEST_TOTAL_SHARDS", "GTEST_TOTAL_SHARDS");
  alias("TEST_SHARD_INDEX", "GTEST_SHARD_INDEX");
  alias("TEST_SHARD_STATUS_FILE", "GTEST_SHARD_STATUS_FILE");
  if (const auto path = output_path("xml")) overrides["XML_OUTPUT_FILE"] = *path;
  if (flags().shuffle || flags().fail_fast) {
    overrides.emplace("TEST_RUNNER_UNSTABLE", std::string(1, '1'));
  }
  return [overrides](std::string_view name) -> platform::EnvText {
    if (const auto it = overrides.find(name); it != overrides.end()) {
      return platform::EnvText{platform::EnvText::Kind::kText, it->second};
    }
    return platform::get_env_text(name);
  };
}

std::vector<std::string> runner_command_line() {
  std::vector<std::string> args = runner_arguments();
  if (args.empty()) args.emplace_back("gtest");
  const GtestFlags& f = flags();
  if (f.also_run_disabled) args.emplace_back("--include-ignored");
  // The runner's shuffle and fail fast are among its unstable options.
  if (f.shuffle || f.fail_fast) {
    args.emplace_back("-X");
    args.emplace_back("unstable");
  }
  if (f.shuffle) {
    args.emplace_back("--shuffle");
    if (f.random_seed != 0) {
      args.emplace_back("--shuffle-seed");
      args.emplace_back(std::to_string(f.random_seed));
    }
  }
  if (f.fail_fast) args.emplace_back("--fail-fast");
  if (f.brief) args.emplace_back("--quiet");
  if (f.color == "yes" || f.color == "true" || f.color == "t" || f.color == "1") {
    args.emplace_back("--color");
    args.emplace_back("always");
  } else if (f.color == "no" || f.color == "false" || f.color == "f" || f.color == "0") {
    args.emplace_back("--color");
    args.emplace_back("never");
  }
  return args;
}

// The process started for one death test: runs the test --gtest_filter
// names up to that death test, which ends the process; a test that ends
// without reaching it says so and ends with status 0, which its death test
// takes for a statement that did not die.
int run_death_test_child() {
  for (const TestRecord& record : all_tests()) {
    if (record.full_name != flags().filter) continue;
    run_test_alone(record);
    std::fprintf(stderr, "the death test was not reached in its own process\n");
    return 0;
  }
  std::fprintf(stderr, "error: no test is named %s\n", flags().filter.c_str());
  return 1;
}

}  // namespace

std::string GetFlag(const char* name) {
  const GtestFlags& f = flags();
  const std::string_view n = name;
  if (n == "filter") return f.filter;
  if (n == "output") return f.output;
  if (n == "color") return f.color;
  if (n == "random_seed") return std::to_string(f.random_seed);
  if (n == "repeat") return std::to_string(f.repeat);
  return {};
}
void SetFlag(const char* name, const std::string& value) { set_flag(name, value, true); }

int RunAllTests() {
  if (!g_initialised) {
    read_environment_flags();
    g_initialised = true;
  }
  expand_deferred_tests();
  if (flags().internal_run_death_test) return run_death_test_child();
  std::vector<const TestRecord*> selected;
  for (const TestRecord& record : all_tests()) {
    const bool keep = matches_filter(record.full_name, flags().filter);
    TestInfoAccess::set_should_run(*record.info, keep && !is_disabled(record));
    if (keep) selected.push_back(&record);
  }
  if (flags().list_tests) return list_tests(selected);

  std::vector<runner::TestDescriptor> table;
  table.reserve(selected.size());
  for (const TestRecord* record : selected) {
    runner::TestDescriptor d;
    d.name = record->full_name;
    d.suite = std::string_view(record->full_name).substr(0, record->spec.suite.size());
    d.ignored = is_disabled(*record);
    d.source_file = record->spec.file;
    d.start_line = static_cast<std::uint32_t>(std::max(record->spec.line, 0));
    d.start_col = 1;
    d.end_line = d.start_line;
    d.end_col = 1;
    d.case_fn = &run_test_case;
    d.case_data = record;
    table.push_back(d);
  }
  std::sort(table.begin(), table.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // GoogleTest runs a name once; a second registration of it would be
  // ambiguous to select, so the later one is dropped with a warning.
  const auto duplicate = std::adjacent_find(
      table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name == b.name; });
  if (duplicate != table.end()) {
    std::fprintf(stderr, "error: two tests are named %.*s\n",
                 static_cast<int>(duplicate->name.size()), duplicate->name.data());
    return 1;
  }

  notify_listeners([](TestEventListener& l) { l.OnTestProgramStart(*UnitTest::GetInstance()); });
  const std::vector<std::string> args = runner_command_line();
  const runner::EnvLookup env = runner_environment();
  int status = 0;
  const int repeat = flags().repeat;
  const std::optional<std::string> json_path = output_path("json");
  for (int i = 0; repeat < 0 || i < repeat; ++i) {
    std::optional<JsonReport> json;
    if (json_path) json.emplace(*json_path, json_describer());
    const int run_status = runner::run_tests_main(args, table, env, json ? &*json : nullptr);
    if (run_status != 0) status = run_status;
    // A test's own process runs its test once and ends.
    if (runner::is_test_child_process()) break;
  }
  tear_down_after_run();
  notify_listeners([](TestEventListener& l) { l.OnTestProgramEnd(*UnitTest::GetInstance()); });
  if (status == 0 && stray_failures() > 0 && !runner::is_test_child_process()) {
    status = runner::kFailureExitStatus;
  }
  return status;
}

}  // namespace internal

void InitGoogleTest(int* argc, char** argv) {
  internal::read_environment_flags();
  internal::g_initialised = true;
  std::vector<std::string>& args = internal::runner_arguments();
  args.clear();
  int kept = 0;
  for (int i = 0; i < *argc; ++i) {
    if (i > 0 && internal::take_gtest_flag(argv[i])) continue;
    args.emplace_back(argv[i]);
    argv[kept++] = argv[i];
  }
  // A suite's main may look at what is left before RUN_ALL_TESTS; only
  // what is left reaches the runner.
  *argc = kept;
  if (kept >= 0) argv[kept] = nullptr;
}

void InitGoogleTest(int* argc, wchar_t** argv) {
  std::vector<std::string> narrow;
  for (int i = 0; i < *argc; ++i) {
    std::string arg;
    for (const wchar_t* p = argv[i]; *p; ++p) arg += static_cast<char>(*p);
    narrow.push_back(arg);
  }
  std::vector<char*> pointers;
  for (std::string& arg : narrow) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  int count = *argc;
  InitGoogleTest(&count, pointers.data());
}

void InitGoogleTest() {
  internal::read_environment_flags();
  internal::g_initialised = true;
}

}  // namespace testing
