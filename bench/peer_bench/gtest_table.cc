// The peer bench's table for GoogleTest, registered with testing::RegisterTest.
#include <gtest/gtest.h>

#include "table.h"

namespace {

class PeerTest : public testing::Test {
 public:
  void TestBody() override {
    if (peer_bench::run_body()) FAIL() << "peer bench failure";
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Must come before RUN_ALL_TESTS and takes GoogleTest's own flags out of argv. The loop must
  // also finish before RUN_ALL_TESTS, which runs the tests registered by then.
  testing::InitGoogleTest(&argc, argv);
  for (const std::string& name : peer_bench::test_names()) {
    testing::RegisterTest("peer", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new PeerTest; });
  }
  return RUN_ALL_TESTS();
}
