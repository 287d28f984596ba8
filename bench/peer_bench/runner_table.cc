// The peer bench's table for this runner: registered the way RUNNER_TEST
// registers, so a run pays what a table of that size costs any runner
// executable.
#include <memory>
#include <optional>

#include "runner/checks.h"
#include "runner/test.h"
#include "table.h"

namespace {

void body() {
  if (peer_bench::run_body()) RUNNER_FAIL("peer bench failure");
}

}  // namespace

int main(int argc, char** argv) {
  const auto& names = peer_bench::test_names();
  static std::unique_ptr<std::optional<runner::detail::Registration>[]> registrations(
      new std::optional<runner::detail::Registration>[names.size()]);
  for (std::size_t i = 0; i < names.size(); ++i) {
    registrations[i].emplace(names[i].c_str(), runner::TestOptions{}, __FILE__, __LINE__, 1,
                             &runner::detail::run_void_body<&body>);
  }
  return runner::test_main(argc, argv, runner::registered_tests());
}
