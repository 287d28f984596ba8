// The peer bench's table for doctest. doctest has no documented way to add
// tests at run time, so this makes the call its TEST_CASE macro makes at
// static initialisation, once per name.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "table.h"

namespace {

void body() {
  if (peer_bench::run_body()) FAIL("peer bench failure");
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::string& name : peer_bench::test_names()) {
    doctest::detail::regTest(
        doctest::detail::TestCase(body, __FILE__, __LINE__,
                                  doctest_detail_test_suite_ns::getCurrentTestSuite()) *
        name.c_str());
  }
  doctest::Context context(argc, argv);
  return context.run();
}
