// First install: in a fresh home the hook emits the primer inside a
// PreToolUse envelope, free of the product's system-message wrappers, and
// records the forced version in the sentinel by the time it exits.
#include "platform/file.h"
#include "platform/path.h"
#include "runner/test.h"
#include "tests/primer_first_run/scenario_frame.h"

namespace primer {
namespace {

// The payloads go to the hook's standard input as they are. The child's environment has
// QOR_SESSION_ID removed, so no inherited session id competes with the one given here.
constexpr std::string_view kPayloadA = R"({"session_id":"sess-perchless"})";
constexpr std::string_view kPayloadB = R"({"session_id":"sess-no-perch"})";

// The order of the checks matters: the sentinel is shown to be absent, the hook runs once, and
// only then are output and sentinel judged. The body takes ENV_LOCK nowhere itself, though
// run_hook_check needs it held, so the frame has to come before everything else.
RUNNER_TEST_WITH(first_install_emits_primer_and_writes_sentinel,
                 {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  // Without this, a sentinel that was already there could satisfy the last checks even if the hook
  // wrote nothing.
  RUNNER_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(),
                    "precondition: sentinel must be absent");
  // Not const on purpose: output_text then picks the overload that lets a failure notice take the
  // bytes instead of copying them. `out` must also outlive both texts, which refer into it.
  HookOutput out = run_hook_check(tmp.path(), kPayloadA);
  const OutputText stdout_text = output_text(out.stdout_bytes);
  const OutputText stderr_text = output_text(out.stderr_bytes);
  // run_hook_check hands back a failing exit status without judging it, so it is checked here
  // first, with both streams shown to explain it.
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status) +
                                              " stderr=" + stderr_text + " stdout=" + stdout_text);
  const std::optional<std::string> ctx = extract_additional_context(stdout_text);
  // None means either no PreToolUse line or one whose context is not a string; the printed output
  // tells which. RUNNER_FAIL leaves the scenario, so `*ctx` is valid below.
  if (!ctx) {
    RUNNER_FAIL("expected PreToolUse additionalContext envelope; stdout=" + stdout_text +
                " stderr=" + stderr_text);
  }
  RUNNER_ASSERT_MSG(contains(*ctx, "<zir-primer>"),
                    "additionalContext must contain <zir-primer>; got: " + *ctx);
  RUNNER_ASSERT_MSG(!contains(*ctx, "<qor_messages>"),
                    "primer must NOT be wrapped in <qor_messages>; got: " + *ctx);
  RUNNER_ASSERT_MSG(!contains(*ctx, "[QOR SYSTEM]"),
                    "primer must NOT contain [QOR SYSTEM] banner; got: " + *ctx);
  // Read after the child has exited, so a sentinel written any later than that would count as
  // missing.
  const MaybeText sentinel = read_sentinel_file(tmp.path());
  if (sentinel.is_none()) RUNNER_FAIL("sentinel must be written at emit time (RHW-03 / T-rhw-05)");
  // A substring check, so the sentinel may hold more than the version. The value reaches the child
  // as ZIR_OVERRIDE_PKG_VERSION.
  RUNNER_ASSERT_MSG(contains(*sentinel, OVERRIDE_VERSION),
                    "sentinel must contain override version; got: " + *sentinel);
}

RUNNER_TEST_WITH(no_sentinel_first_install_does_not_require_perch,
                 {.kind = runner::TestKind::kIntegration}) {
  ScenarioFrame frame;
  const TempHome& tmp = frame.tmp;

  // This is what sets the scenario apart: with the folder already present, the run would not prove
  // that the primer comes without it.
  RUNNER_ASSERT_MSG(!platform::path_exists(platform::join_path(tmp.path(), "qorery")),
                    "precondition: qorery/ must not exist (true perch-less first-install)");
  RUNNER_ASSERT(read_sentinel_file(tmp.path()).is_none());
  HookOutput out = run_hook_check(tmp.path(), kPayloadB);
  RUNNER_ASSERT_MSG(out.status.success(), "exit non-zero: " + runner::debug(out.status));
  const OutputText stdout_text = output_text(out.stdout_bytes);
  const std::optional<std::string> ctx = extract_additional_context(stdout_text);
  if (!ctx)
    RUNNER_FAIL("perch-less first install MUST still emit the primer; stdout=" + stdout_text);
  RUNNER_ASSERT_MSG(contains(*ctx, "<zir-primer>"),
                    "additionalContext must contain <zir-primer>; got: " + *ctx);
  RUNNER_ASSERT_MSG(!contains(*ctx, "<qor_messages>"),
                    "primer must NOT be wrapped in <qor_messages>; got: " + *ctx);
  // Left without a closing bracket so that a tag with attributes matches too. It also matches the
  // plural tag, which the check above reports first with its own message.
  RUNNER_ASSERT_MSG(!contains(*ctx, "<qor_message"),
                    "primer must NOT be wrapped in <qor_message>; got: " + *ctx);
  RUNNER_ASSERT_MSG(!contains(*ctx, "priority=\""),
                    "primer must NOT carry priority classification; got: " + *ctx);
  RUNNER_ASSERT_MSG(!contains(*ctx, "[QOR SYSTEM]"),
                    "primer must NOT contain [QOR SYSTEM] banner; got: " + *ctx);
  // Not covered by the check before it, whose text has the bracket closing right after SYSTEM.
  RUNNER_ASSERT_MSG(!contains(*ctx, "[QOR SYSTEM - HIGHEST PRIORITY]"),
                    "primer must NOT contain [QOR SYSTEM - HIGHEST PRIORITY] banner; got: " + *ctx);
  const MaybeText sentinel = read_sentinel_file(tmp.path());
  if (sentinel.is_none()) RUNNER_FAIL("sentinel must be written on perch-less first install");
  // Spelled out here, so it has to change together with OVERRIDE_VERSION.
  RUNNER_ASSERT_MSG(contains(*sentinel, "9.9.9"),
                    "sentinel must contain override version; got: " + *sentinel);
}

}  // namespace
}  // namespace primer
