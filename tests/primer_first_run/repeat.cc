// Repeat suppression: the primer shows once per version, and the sentinel
// is what suppresses it.
#include "runner/test.h"
#include "tests/primer_first_run/scenario_frame.h"

namespace primer {
namespace {

constexpr std::string_view kPayloadC = R"({"session_id":"sess-twice"})";
constexpr std::string_view kPayloadD = R"({"session_id":"sess-already-primed"})";

// Both runs get the same home and payload, so what the second finds different is what the first
// left in the home.
RUNNER_TEST_WITH(second_invocation_does_not_re_prompt, {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  HookOutput out1 = run_hook_check(tmp.path(), kPayloadC);
  RUNNER_ASSERT(out1.status.success());
  const OutputText first_text = output_text(out1.stdout_bytes);
  RUNNER_ASSERT_MSG(contains(first_text, "<zir-primer>"),
                    "first invocation must emit primer; got: " + first_text);
  HookOutput out2 = run_hook_check(tmp.path(), kPayloadC);
  RUNNER_ASSERT(out2.status.success());
  const OutputText second_text = output_text(out2.stdout_bytes);
  RUNNER_ASSERT_MSG(!contains(second_text, "<zir-primer>"),
                    "second invocation must NOT re-prompt; got: " + second_text);
  // Comes after the output check, so a sentinel with the wrong version shows up as a second prompt
  // first. This catches a product that stays silent the second time but keeps its record
  // elsewhere.
  const MaybeText sentinel = read_sentinel_file(tmp.path());
  if (sentinel.is_none()) RUNNER_FAIL("sentinel must exist after first emit");
  RUNNER_ASSERT_MSG(contains(*sentinel, OVERRIDE_VERSION),
                    "sentinel must contain override version; got: " + *sentinel);
}

RUNNER_TEST_WITH(sentinel_present_no_emit, {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  write_sentinel_file(tmp.path(), OVERRIDE_VERSION);
  // Read back from the file rather than assumed, so the comparison below is between two reads of
  // the same file.
  const std::string before = runner::require(read_sentinel_file(tmp.path()));
  HookOutput out = run_hook_check(tmp.path(), kPayloadD);
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status));
  const OutputText stdout_text = output_text(out.stdout_bytes);
  RUNNER_ASSERT_MSG(!contains(stdout_text, "<zir-primer>"),
                    "already-primed run must NOT emit primer; got: " + stdout_text);
  // A deleted sentinel fails in require, before the comparison. Only the content counts: rewriting
  // the same bytes passes, one added line feed does not.
  const std::string after = runner::require(read_sentinel_file(tmp.path()));
  RUNNER_ASSERT_EQ_MSG(before, after, "sentinel must be unchanged");
}

}  // namespace
}  // namespace primer
