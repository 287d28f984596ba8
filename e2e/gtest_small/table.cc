// A small GoogleTest table for the front end's checks against GoogleTest
// itself: every kind of registration, one test that fails (a non-fatal and
// then a fatal check), a skip decided at run time and a disabled test.
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Basics, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Basics, Fails) {
  EXPECT_EQ(1 + 1, 3) << "arithmetic";
  ASSERT_TRUE(false) << "stops here";
  ADD_FAILURE() << "never reached";
}

TEST(Basics, SkipsAtRunTime) { GTEST_SKIP() << "not here"; }

TEST(Basics, DISABLED_NotRun) { FAIL(); }

class Counter : public testing::Test {
 protected:
  void SetUp() override { value_ = 10; }
  int value_ = 0;
};

TEST_F(Counter, StartsAtTen) { EXPECT_EQ(value_, 10); }

class Lengths : public testing::TestWithParam<std::string> {};
TEST_P(Lengths, AreShort) { EXPECT_LT(GetParam().size(), 10u); }
INSTANTIATE_TEST_SUITE_P(Words, Lengths, testing::Values("a", "bb"));

template <typename T>
class Numbers : public testing::Test {};
using NumberTypes = testing::Types<int, double>;
TYPED_TEST_SUITE(Numbers, NumberTypes);
TYPED_TEST(Numbers, ZeroIsFalse) { EXPECT_FALSE(static_cast<bool>(TypeParam(0))); }

}  // namespace
