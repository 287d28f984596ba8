// Primer wording: the primer names the six slash commands and carries the
// header, the question, both answer labels and the forced version verbatim.
#include "runner/test.h"
#include "tests/primer_first_run/scenario_frame.h"

namespace primer {
namespace {

// It has no agent_id, and the home is left unseeded, so the hook is expected to treat this as a
// first run and print the primer.
constexpr std::string_view kPayload = R"({"session_id":"sess-verbatim"})";

constexpr std::string_view kCommands[] = {"/live",        "/clear", "/commune",
                                          "/list-agents", "/send",  "/signoff"};

struct Fragment {
  std::string_view text;
  // Ends in "got: " because the whole primer text is appended to it on failure.
  std::string_view message;  // followed by the primer text
};

// The quotes belong to the two label fragments, so a bare Yes or Skip elsewhere in the text does
// not satisfy them.
constexpr Fragment kFragments[] = {
    {"--- ZIR Getting Started ---", "additionalContext must contain the verbatim header; got: "},
    {"The ZIR plugin is installed! Do you want a brief primer?",
     "additionalContext must contain exact question wording; got: "},
    {"\"Yes\"", "additionalContext must contain \"Yes\" label; got: "},
    {"\"Skip\"", "additionalContext must contain \"Skip\" label; got: "},
    {"<version>9.9.9</version>", "additionalContext must contain <version>9.9.9</version>; got: "},
};

RUNNER_TEST_WITH(primer_body_contains_verbatim_blurb, {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  HookOutput out = run_hook_check(tmp.path(), kPayload);
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status));
  const OutputText stdout_text = output_text(out.stdout_bytes);
  // The search runs on the extracted text, not on raw stdout, where JSON escaping would put
  // backslashes before the quotes of the labels.
  const std::optional<std::string> ctx = extract_additional_context(stdout_text);
  // Ends the scenario here with the raw output, so the loops below can rely on ctx holding a
  // value.
  if (!ctx) RUNNER_FAIL("expected PreToolUse envelope; stdout=" + stdout_text);
  for (std::string_view command : kCommands) {
    RUNNER_ASSERT_MSG(contains(*ctx, command), "additionalContext must contain literal `" +
                                                   std::string(command) + "`; got: " + *ctx);
  }
  for (const Fragment& fragment : kFragments) {
    RUNNER_ASSERT_MSG(contains(*ctx, fragment.text), std::string(fragment.message) + *ctx);
  }
}

}  // namespace
}  // namespace primer
