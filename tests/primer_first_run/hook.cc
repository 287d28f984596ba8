#include "tests/primer_first_run/hook.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runner/failure.h"

namespace primer {
namespace {

constexpr std::string_view kProductPrefix = "BUILD_BIN_EXE_";

// The product is looked for in two places: first the path that the build
// sets in BUILD_BIN_EXE_qor for integration tests, then a `qor` beside the
// test executable, for a suite started by hand in the build folder. Some
// build tools keep test executables in a "deps" folder one level below
// their products; from there the folder above is the one looked in. Paths
// are taken apart with the platform's helpers, which on Windows split at
// either separator, as a path from the environment may hold both: one set
// by hand with '/', one the system made with '\'.
constexpr std::string_view kDepsFolder = "deps";

}  // namespace

std::string product_not_found_message() {
  std::vector<std::string> others;
  for (const auto& [name, value] : platform::env_snapshot()) {
    if (name.size() > kProductPrefix.size() && name.starts_with(kProductPrefix)) {
      others.push_back(name.substr(kProductPrefix.size()));
    }
  }
  std::sort(others.begin(), others.end());
  std::string message = "environment variable `" + std::string(kProductVariable) +
                        "` is not set and no `qor` stands beside the test executable";
  if (others.empty()) {
    return message + "; only integration tests get " + std::string(kProductPrefix) +
           "* variables from the build, so run this suite as one";
  }
  message += "; " + std::string(kProductPrefix) + "* variables are set for: ";
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i > 0) message += ", ";
    message += "\"" + others[i] + "\"";
  }
  return message;
}

namespace {

// The launcher's value split at every single space: "a  b" gives "a", "", "b".
std::vector<std::string> split_at_spaces(const std::string& value) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto space = value.find(' ', start);
    pieces.push_back(value.substr(start, space - start));
    if (space == std::string::npos) return pieces;
    start = space + 1;
  }
}

}  // namespace

std::string launcher_variable() {
  std::string target(platform::kTargetTriple);
  for (char& c : target)
    c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "BUILD_TARGET_" + target + "_RUNNER";
}

std::string locate_product() {
  // A path, not a setting of ours: whatever bytes the system allows in one.
  if (auto path = platform::get_env_bytes(kProductVariable)) return *path;
  if (auto exe = platform::current_exe_path()) {
    std::string dir = platform::parent_path(*exe);
    if (platform::file_name(dir) == kDepsFolder) dir = platform::parent_path(dir);
    const std::string beside = platform::join_path(dir, "qor" + std::string(platform::kExeSuffix));
    if (platform::path_exists(beside)) return beside;
  }
  RUNNER_FAIL(product_not_found_message());
}

platform::EnvList hook_environment(platform::EnvList env, const std::string& home,
                                   const EnvPairs& extra) {
  platform::env_list_set(env, "ZIR_HOME", home);
  platform::env_list_set(env, "CLAUDE_PLUGIN_ROOT", home);
  platform::env_list_set(env, "HOME", home);
  platform::env_list_set(env, "USERPROFILE", home);
  platform::env_list_set(env, "ZIR_OVERRIDE_PKG_VERSION", OVERRIDE_VERSION);
  platform::env_list_set(env, "ZIR_TRAMPOLINE_GUARD", "1");
  platform::env_list_remove(env, "QOR_ECHO_COMMUNE");
  platform::env_list_remove(env, "QOR_SESSION_ID");
  platform::env_list_remove(env, "QOR_HANDOFF_CHILD");
  platform::env_list_remove(env, "QOR_SKIP_RESUME");
  for (const auto& [name, value] : extra) platform::env_list_set(env, name, value);
  return env;
}

HookOutput run_hook_check(const std::string& home, std::string_view payload,
                          const EnvPairs& extra) {
  const std::string product = locate_product();
  runner::require_ok_msg(platform::check_regular_file(product), "qor binary must be built");
  // The run is ending (fail fast, an interrupt): no product starts any more.
  if (scenarios_stopping()) RUNNER_FAIL("the run is ending: the product is not started");

  std::vector<std::string> argv;
  if (auto launcher = platform::get_env(launcher_variable())) argv = split_at_spaces(*launcher);
  // The file just checked is the one started: a relative name such as "qor"
  // would otherwise be looked up on PATH and start some other program.
  argv.push_back(runner::require_ok_msg(platform::make_absolute(product),
                                        "qor hook-check subprocess failed to spawn"));
  argv.push_back("hook-check");

  platform::RunLimits limits;
  limits.time_limit = runner::require_ok(hook_time_limit());
  platform::ProcessResult result = runner::require_ok_msg(
      platform::run_piped(argv, hook_environment(platform::env_snapshot(), home, extra), payload,
                          limits),
      "qor hook-check subprocess failed to spawn");
  // Output the capture could not keep is not output the product did not
  // write: a check for absence must never pass on it.
  if (result.out_loss.any() || result.err_loss.any())
    RUNNER_FAIL(lost_output_message(result, output_text(result.err), output_text(result.out)));
  if (result.end != platform::RunEnd::kFinished)
    RUNNER_FAIL(
        cut_short_message(result, limits, output_text(result.err), output_text(result.out)));
  return HookOutput{result.status, std::move(result.out), std::move(result.err)};
}

runner::Message lost_output_message(const platform::ProcessResult& result, const OutputText& err,
                                    const OutputText& out) {
  std::string what;
  for (const auto& [name, bytes, loss] :
       {std::tuple{"standard output", &result.out, &result.out_loss},
        std::tuple{"standard error", &result.err, &result.err_loss}}) {
    if (!loss->any()) continue;
    if (!what.empty()) what += "; ";
    what += platform::describe_loss(name, bytes->size(), *loss);
  }
  return "qor hook-check's output was not kept whole: " + std::move(what) +
         "; stderr=" + runner::shown(err) + " stdout=" + runner::shown(out);
}

}  // namespace primer
