// The seven scenarios run in-process, each inside a capture as the runner
// runs them, against the fake product in one behaviour per case: the message
// of the failure notice (or a pass) must be exactly the expected one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "fixtures/qor/primer_text.h"
#include "platform/env.h"
#include "platform/path.h"
#include "runner/test.h"
#include "tests/primer_first_run/temp_home.h"
#include "tests/primer_first_run/test_support.h"

namespace primer {
namespace {

namespace fs = std::filesystem;

// These strings must equal the registered names letter for letter, because scenario() looks them
// up by name.
constexpr const char* A = "first_install_emits_primer_and_writes_sentinel";
constexpr const char* B = "no_sentinel_first_install_does_not_require_perch";
constexpr const char* W = "primer_body_contains_verbatim_blurb";
constexpr const char* C = "second_invocation_does_not_re_prompt";
constexpr const char* D = "sentinel_present_no_emit";
constexpr const char* E = "subagent_invocation_skips_primer";
constexpr const char* F = "qor_echo_commune_guard_skips_emission";
// A new scenario must be added here to take part in the tests that loop over this list.
constexpr const char* kAll[] = {A, B, W, C, D, E, F};

// The primer text with the version that the scenarios force. A product that puts its own version
// in gives another text, which the "own-version" case relies on.
const std::string P = qor::primer_text("9.9.9");

// The envelope line the fake prints for `context`, line feed included.
std::string envelope(const std::string& context) {
  // ordered_json keeps the keys in the order they are added. The plain json type sorts them, which
  // would put additionalContext before hookEventName and break the byte-for-byte comparison with
  // the fake's output.
  nlohmann::ordered_json j;
  j["hookSpecificOutput"]["hookEventName"] = "PreToolUse";
  j["hookSpecificOutput"]["additionalContext"] = context;
  return j.dump() + "\n";
}

// The search goes on after the inserted text, so `to` may contain `from`. Putting a backslash
// before each quote of "a" first changes position 0, then searches from 2 and finds the second
// quote at 3. `from` must not be empty: an empty string is found at every position, and the loop
// would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A name that is not registered ends the whole test program, since there is no descriptor to
// return a reference to; the failure added first says which name it was.
const runner::TestDescriptor& scenario(std::string_view name) {
  for (const auto& d : runner::registered_tests()) {
    if (d.name == name) return d;
  }
  ADD_FAILURE() << "no scenario " << name;
  std::abort();
}

// Every scenario runs with a private TMPDIR that must be empty again after
// it, and with the product variables that the guard restores.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto tmp = TempHome::create();
    ASSERT_TRUE(tmp.ok());
    tmpdir_.emplace(std::move(tmp.value()));
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env_.set(name, tmpdir_->path());
    // The three variables stand for the three states the guard must bring back: set to a value,
    // not set, and set but empty. The checks in run tell the last two apart.
    env_.set("ZIR_HOME", "/before/home");
    env_.set("CLAUDE_PLUGIN_ROOT", std::nullopt);
    env_.set("ZIR_OVERRIDE_PKG_VERSION", "");
  }
  // Runs one scenario against `product` and checks, whether it passed or failed, that it left no
  // home behind and restored the variables. The caller judges only the captured outcome.
  testing::Captured run(const char* name, const std::string& product, const std::string& modes) {
    env_.set("BUILD_BIN_EXE_qor", product);
    env_.set("FAKE_QOR_MODE", modes);
    const auto& d = scenario(name);
    runner::TestResult result;
    auto c = testing::run_captured([&] { result = d.test_fn(); });
    // A failed check shows in the capture, not in the return value: when the scenario is cut
    // short, `result` keeps its empty default.
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(fs::is_empty(tmpdir_->path())) << name << " left its home behind";
    EXPECT_EQ(platform::get_env("ZIR_HOME"), std::optional<std::string>("/before/home"));
    EXPECT_EQ(platform::get_env("CLAUDE_PLUGIN_ROOT"), std::nullopt);
    EXPECT_EQ(platform::get_env("ZIR_OVERRIDE_PKG_VERSION"), std::optional<std::string>(""));
    return c;
  }
  std::optional<TempHome> tmpdir_;
  testing::ScopedEnv env_;
};

TEST_F(ScenarioTest, AllPassAgainstTheReferenceProduct) {
  for (const char* name : kAll) {
    auto c = run(name, QOR_PATH, "");
    EXPECT_FALSE(c.failed) << name << c.notice;
    // A passing scenario must also be silent, so even a notice that does not count as a failure is
    // caught.
    EXPECT_EQ(c.notice, "") << name;
  }
}

// The baseline for the table below: with no mode set the fake passes everything, so a failure
// there comes from the mode.
TEST_F(ScenarioTest, AllPassAgainstTheFakeProductWithoutMisbehaviour) {
  for (const char* name : kAll) EXPECT_FALSE(run(name, FAKE_QOR_PATH, "").failed) << name;
}

// One row of the table. `modes` is a comma-separated list in which a mode may carry an argument
// after a colon, as in "invalid-utf8,exit:1".
struct MisbehaviourCase {
  const char* scenario;
  std::string modes;
  std::string message;  // empty: the scenario passes
};

// Built at run time because one mode carries the path `outside`. A scenario stops at its first
// failed check, so the messages also pin the order of the checks: "exit:3" is reported as a bad
// exit although the output holds a good envelope. Rows with an empty message pin what a scenario
// does not look at: "banner-highest" passes A, while B refuses it.
std::vector<MisbehaviourCase> misbehaviour_cases(const std::string& outside) {
  // Ends in a line feed, which is why " stderr=" starts a new line in the messages that show
  // stdout first.
  const std::string env = envelope(P);
  const std::string seeded = "{\"version\":\"9.9.9\"}";
  // Contains the marker but is no envelope. C, D and E search the plain output, so this line
  // counts as a primer for them. With "marker-always,never-emit" it even satisfies the first run
  // of C, which then fails on the second.
  const std::string marker_log = "log: <zir-primer> requested\n";
  auto with = [](const std::string& prefix, const std::string& text) { return prefix + text; };
  // Some rows need a closer look. With "sentinel-version:1.2.3" the first run of C records 1.2.3,
  // the second looks for 9.9.9 and prompts again, so C fails on the prompt and not on the
  // sentinel, unlike A and B. In E, "stderr-primer,ignore-agent,never-emit" keeps stdout empty, so
  // the output check passes and the sentinel check is reached. Bytes that are not UTF-8 appear in
  // messages as the replacement character, EF BF BD.
  return {
      // First install.
      {A, "exit:3", "exit non-zero: ExitStatus(ExitStatus(3)) stderr= stdout=" + env},
      {B, "exit:3", "exit non-zero: ExitStatus(ExitStatus(3))"},
      {A, "sigkill", "exit non-zero: ExitStatus(ExitStatus(signal: 9 (SIGKILL))) stderr= stdout="},
      {A, "invalid-utf8,exit:1",
       "exit non-zero: ExitStatus(ExitStatus(1)) stderr= stdout=warn: \xEF\xBF\xBD( bad "
       "\xEF\xBF\xBD tail\n" +
           env},
      {A, "plain", "expected PreToolUse additionalContext envelope; stdout=" + P + "\n stderr="},
      {B, "plain", "perch-less first install MUST still emit the primer; stdout=" + P + "\n"},
      {A, "event:pretooluse",
       "expected PreToolUse additionalContext envelope; stdout=" +
           replaced(env, "PreToolUse", "pretooluse") + " stderr="},
      {B, "event-number",
       "perch-less first install MUST still emit the primer; stdout=" +
           replaced(env, "\"PreToolUse\"", "7")},
      {A, "context-missing",
       "expected PreToolUse additionalContext envelope; "
       "stdout={\"hookSpecificOutput\":{\"hookEventName\":"
       "\"PreToolUse\"}}\n" +
           env + " stderr="},
      {A, "two-envelopes", ""},
      {A, "deep", ""},
      {A, "never-emit", "expected PreToolUse additionalContext envelope; stdout= stderr="},
      {A, "stderr-primer", "expected PreToolUse additionalContext envelope; stdout= stderr=" + env},
      {A, "no-marker",
       "additionalContext must contain <zir-primer>; got: " +
           replaced(replaced(P, "</zir-primer>", ""), "<zir-primer>", "")},
      {A, "wrap-messages",
       "primer must NOT be wrapped in <qor_messages>; got: <qor_messages>\n" + P +
           "\n</qor_messages>"},
      {B, "wrap-messages",
       "primer must NOT be wrapped in <qor_messages>; got: <qor_messages>\n" + P +
           "\n</qor_messages>"},
      {A, "wrap-message", ""},
      {B, "wrap-message",
       "primer must NOT be wrapped in <qor_message>; got: <qor_message>\n" + P +
           "\n</qor_message>"},
      {B, "priority",
       "primer must NOT carry priority classification; got: [priority=\"high\"]\n" + P},
      {B, "priority-unquoted", ""},
      {A, "banner", "primer must NOT contain [QOR SYSTEM] banner; got: [QOR SYSTEM]\n" + P},
      {B, "banner", "primer must NOT contain [QOR SYSTEM] banner; got: [QOR SYSTEM]\n" + P},
      {A, "banner-highest", ""},
      {B, "banner-highest",
       "primer must NOT contain [QOR SYSTEM - HIGHEST PRIORITY] banner; got: [QOR SYSTEM - HIGHEST "
       "PRIORITY]\n" +
           P},
      {A, "sentinel-in-qorery", "sentinel must be written at emit time (RHW-03 / T-rhw-05)"},
      {B, "sentinel-in-qorery", "sentinel must be written on perch-less first install"},
      {A, "sentinel-version:1.2.3",
       "sentinel must contain override version; got: {\"version\":\"1.2.3\"}"},
      {B, "sentinel-version:1.2.3",
       "sentinel must contain override version; got: {\"version\":\"1.2.3\"}"},
      {A, "symlink-out:" + outside, ""},
      // Wording.
      {W, "exit:2", "exit non-zero: ExitStatus(ExitStatus(2))"},
      {W, "plain", "expected PreToolUse envelope; stdout=" + P + "\n"},
      {W, "no-slash",
       with("additionalContext must contain literal `/live`; got: ",
            replaced(replaced(replaced(replaced(replaced(replaced(P, "/live", "live"), "/clear",
                                                         "clear"),
                                                "/commune", "commune"),
                                       "/list-agents", "list-agents"),
                              "/send", "send"),
                     "/signoff", "signoff"))},
      {W, "underscore-list-agents",
       with("additionalContext must contain literal `/list-agents`; got: ",
            replaced(P, "/list-agents", "/list_agents"))},
      {W, "omit:/send",
       with("additionalContext must contain literal `/send`; got: ", replaced(P, "/send", ""))},
      {W, "omit:--- ZIR Getting Started ---",
       with("additionalContext must contain the verbatim header; got: ",
            replaced(P, "--- ZIR Getting Started ---", ""))},
      {W, "omit:The ZIR plugin is installed! Do you want a brief primer?",
       with("additionalContext must contain exact question wording; got: ",
            replaced(P, "The ZIR plugin is installed! Do you want a brief primer?", ""))},
      {W, "typographic-quotes",
       with("additionalContext must contain \"Yes\" label; got: ",
            replaced(P, "\"Yes\"", "\u201CYes\u201D"))},
      {W, "omit:\"Skip\"",
       with("additionalContext must contain \"Skip\" label; got: ", replaced(P, "\"Skip\"", ""))},
      {W, "own-version",
       with("additionalContext must contain <version>9.9.9</version>; got: ",
            qor::primer_text("0.0.1-fake"))},
      {W, "no-marker", ""},
      // Repeat suppression.
      {C, "exit:1", "assertion failed: out1.status.success()"},
      {C, "never-emit", "first invocation must emit primer; got: "},
      {C, "stderr-primer", "first invocation must emit primer; got: "},
      {C, "emit-always", "second invocation must NOT re-prompt; got: " + env},
      {C, "marker-always,never-emit", "second invocation must NOT re-prompt; got: " + marker_log},
      {C, "sentinel-version:1.2.3", "second invocation must NOT re-prompt; got: " + env},
      {C, "sentinel-in-qorery", "sentinel must exist after first emit"},
      {D, "emit-always", "already-primed run must NOT emit primer; got: " + env},
      {D, "marker-always", "already-primed run must NOT emit primer; got: " + marker_log},
      {D, "never-emit", ""},
      {D, "stderr-primer", ""},
      {D, "rewrite-same", ""},
      {D, "rewrite-sentinel",
       "assertion `left == right` failed: sentinel must be unchanged\n  left: "
       "\"{\\\"version\\\":\\\"9.9.9\\\"}\"\n "
       "right: \"{\\\"version\\\":\\\"9.9.9\\\"}\\n\""},
      {D, "delete-sentinel", "called `Option::unwrap()` on a `None` value"},
      {D, "exit:1", "exit non-zero: ExitStatus(ExitStatus(1))"},
      // Skip paths.
      {E, "exit:4", "exit non-zero: ExitStatus(ExitStatus(4))"},
      {E, "ignore-agent", "subagent must NOT see primer (RHW-06); got: " + env},
      {E, "marker-always", "subagent must NOT see primer (RHW-06); got: " + marker_log},
      {E, "stderr-primer,ignore-agent,never-emit",
       "subagent path must skip sentinel write; sentinel: "
       "Some(\"{\\\"version\\\":\\\"9.9.9\\\"}\")"},
      {E, "sentinel-on-skip",
       "subagent path must skip sentinel write; sentinel: "
       "Some(\"{\\\"version\\\":\\\"9.9.9\\\"}\")"},
      {F, "exit:4", "exit non-zero: ExitStatus(ExitStatus(4))"},
      {F, "ignore-echo", "QOR_ECHO_COMMUNE subprocess must NOT see primer; got: " + env},
      {F, "sentinel-on-skip",
       "guard must skip sentinel write (RHW-05); sentinel: Some(\"" +
           replaced(seeded, "\"", "\\\"") + "\")"},
  };
}

TEST_F(ScenarioTest, MisbehavingProductGivesTheExpectedNotice) {
  // Stands beside the private temp directory, not in it, because run expects that directory to be
  // empty after each scenario. For /tmp/ab this is /tmp/ab-outside.
  const fs::path outside = fs::path(tmpdir_->path()).parent_path() /
                           (fs::path(tmpdir_->path()).filename().string() + "-outside");
  fs::create_directory(outside);
  { std::ofstream(outside / "keep.txt") << "keep"; }
  for (const auto& c : misbehaviour_cases(outside.string())) {
    // The expected message names signal 9, which a process on Windows cannot end with.
    if (!testing::kPosixHost && c.modes == "sigkill") continue;
    const auto got = run(c.scenario, FAKE_QOR_PATH, c.modes);
    // Both checks let the loop go on, so one wrong row does not hide the others, and each names
    // its scenario and modes.
    EXPECT_EQ(got.failed, !c.message.empty()) << c.scenario << " / " << c.modes << "\n"
                                              << got.notice;
    EXPECT_EQ(got.message, c.message) << c.scenario << " / " << c.modes;
  }
  // Had the removal of a home followed a link into this folder, the file would be gone.
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  // The fixture does not know this folder, so it is removed by hand; no check above returns early
  // and skips this.
  fs::remove_all(outside);
}

TEST_F(ScenarioTest, NoticeNamesTheThreadTheCheckAndTheMessage) {
  const auto got = run(C, FAKE_QOR_PATH, "exit:1");
  // The unescaped dots between the folder names match either path separator. Line and column may
  // be any number, so edits to repeat.cc do not break the test, while <TID> is literal text
  // standing in the captured notice. regex_match must match the whole notice, so a second notice
  // or extra output fails.
  const std::regex form(
      "\nthread 'main' \\(<TID>\\) panicked at tests.primer_first_run.repeat\\.cc:[0-9]+:[0-9]+:\n"
      "assertion failed: out1\\.status\\.success\\(\\)\n");
  EXPECT_TRUE(std::regex_match(got.notice, form)) << got.notice;
}

TEST_F(ScenarioTest, TableHoldsTheSevenScenariosAsIntegrationTests) {
  for (const char* name : kAll) {
    const auto& d = scenario(name);
    EXPECT_EQ(d.kind, runner::TestKind::kIntegration);
    EXPECT_FALSE(d.ignored);
    // The columns span exactly the name, with the end one past its last letter: the 24 letters of
    // sentinel_present_no_emit starting at column 18 end at 42.
    EXPECT_EQ(d.end_col, d.start_col + d.name.size());
    // The recorded path uses the host's separators, so the expected prefix is converted before
    // comparing.
    EXPECT_TRUE(std::string_view(d.source_file)
                    .starts_with(platform::to_native_separators("tests/primer_first_run/")))
        << d.source_file;
  }
}

}  // namespace
}  // namespace primer
