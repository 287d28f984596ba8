// Skip paths: sub-agents and the product's own echo sub-processes never see
// the primer and never write the sentinel, even on a first install.
#include "runner/test.h"
#include "tests/primer_first_run/scenario_frame.h"

namespace primer {
namespace {

// The agent_id is what sets this payload apart from kPayloadF: the first case passes no extra
// variable and relies on this field alone.
constexpr std::string_view kPayloadE = R"({"session_id":"sess-parent","agent_id":"sub-1"})";
constexpr std::string_view kPayloadF = R"({"session_id":"sess-echo"})";

RUNNER_TEST_WITH(subagent_invocation_skips_primer, {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  // The home must start without a sentinel, or finding none after the run would say nothing about
  // this run.
  RUNNER_ASSERT(read_sentinel_file(tmp.path()).is_none());
  HookOutput out = run_hook_check(tmp.path(), kPayloadE);
  // Checked before the two absences below: a hook that crashed early would also print no primer
  // and write no sentinel.
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status));
  const OutputText stdout_text = output_text(out.stdout_bytes);
  // Searches for the opening tag rather than the wording, so the check survives changes to the
  // primer's text.
  RUNNER_ASSERT_MSG(!contains(stdout_text, "<zir-primer>"),
                    "subagent must NOT see primer (RHW-06); got: " + stdout_text);
  // The message shows a second, fresh read of the sentinel.
  RUNNER_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(),
                    "subagent path must skip sentinel write; sentinel: " +
                        runner::debug(read_sentinel_file(tmp.path())));
}

RUNNER_TEST_WITH(qor_echo_commune_guard_skips_emission, {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  RUNNER_ASSERT(read_sentinel_file(tmp.path()).is_none());
  // This payload has no agent_id, so the variable is the only mark here that tells the hook to
  // stay silent.
  HookOutput out = run_hook_check(tmp.path(), kPayloadF, {{"QOR_ECHO_COMMUNE", "1"}});
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status));
  const OutputText stdout_text = output_text(out.stdout_bytes);
  RUNNER_ASSERT_MSG(!contains(stdout_text, "<zir-primer>"),
                    "QOR_ECHO_COMMUNE subprocess must NOT see primer; got: " + stdout_text);
  RUNNER_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(),
                    "guard must skip sentinel write (RHW-05); sentinel: " +
                        runner::debug(read_sentinel_file(tmp.path())));
}

}  // namespace
}  // namespace primer
