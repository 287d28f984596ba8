// The peer bench's table for Catch2 (v2), registered with REGISTER_TEST_CASE.
#define CATCH_CONFIG_RUNNER
#include <catch2/catch.hpp>

#include "table.h"

namespace {

void body() {
  if (peer_bench::run_body()) FAIL("peer bench failure");
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::string& name : peer_bench::test_names()) {
    REGISTER_TEST_CASE(body, name.c_str());
  }
  return Catch::Session().run(argc, argv);
}
