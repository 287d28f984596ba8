#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

namespace platform {
namespace {

// Text whose every byte depends on its position, so that a block moved,
// dropped or written twice shows.
std::string pattern(std::size_t size, std::size_t from = 0) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t at = from + i;
    text[i] = static_cast<char>((at * 131 + at / 4093) & 0xFF);
  }
  return text;
}

// Fills `bytes` through space() and commit() in steps of at most `step`,
// as a pipe reader does, and returns what it wrote.
std::string fill(Bytes& bytes, std::size_t total, std::size_t step) {
  const std::string expected = pattern(total, bytes.size());
  for (std::size_t done = 0; done < total;) {
    std::size_t room = 0;
    char* at = bytes.space(room);
    EXPECT_GT(room, 0u);
    const std::size_t n = std::min({room, step, total - done});
    expected.copy(at, n, done);
    bytes.commit(n);
    done += n;
  }
  return expected;
}

// Growth crosses the first region, the start of large pages at 2 MiB and
// several remaps above it; short and uneven steps land on every boundary.
TEST(Bytes, GrowsInPlaceKeepingEveryByte) {
  struct Case {
    std::size_t total;
    std::size_t step;
  };
  const Case cases[] = {
      {1, 1},
      {16 << 10, 16 << 10},
      {(16 << 10) + 1, 4093},
      {(2 << 20) + 1, 65521},
      {(24 << 20) + 3, 1 << 20},
      {(3 << 20) + 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Bytes bytes;
    const std::string expected = fill(bytes, c.total, c.step);
    ASSERT_EQ(bytes.size(), c.total);
    EXPECT_TRUE(bytes.view() == expected);
    bytes.shrink_to_fit();
    EXPECT_TRUE(bytes.view() == expected);
  }
}

// Given-back room is taken again when more arrives, and appends mix with
// filled space.
TEST(Bytes, GrowsAgainAfterShrinking) {
  Bytes bytes;
  std::string expected = fill(bytes, (5 << 20) + 7, 1 << 20);
  bytes.shrink_to_fit();
  expected += fill(bytes, (9 << 20) + 1, 65536);
  bytes.append("tail");
  expected += "tail";
  bytes.shrink_to_fit();
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes.view() == expected);
}

TEST(Bytes, CopiesAndMovesOwnTheirBytes) {
  Bytes original(pattern(3 << 20));
  Bytes copy(original);
  original.append("!");
  EXPECT_EQ(copy.size(), std::size_t{3} << 20);
  EXPECT_TRUE(copy.view() == pattern(3 << 20));

  Bytes moved(std::move(original));
  EXPECT_TRUE(original.empty());
  EXPECT_EQ(moved.size(), (std::size_t{3} << 20) + 1);
  EXPECT_EQ(moved[moved.size() - 1], '!');

  copy = moved;
  EXPECT_TRUE(copy == moved);
  copy = Bytes("short");
  EXPECT_EQ(copy, "short");
  // Self-assignment keeps the contents (through a reference, as it happens
  // in real code, which compilers do not warn about).
  const Bytes& same = copy;
  copy = same;
  EXPECT_EQ(copy, "short");

  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.view(), "");
  moved.append("again");
  EXPECT_EQ(moved.str(), "again");
}

// The hand-over copies in steps and gives pages back behind itself: every
// byte arrives once and in order after what `to` held, whether the contents
// end inside a page, on a step or past several steps; the source is empty
// and usable afterwards.
TEST(Bytes, MoveIntoHandsEveryByteOverAndEmptiesTheSource) {
  const std::size_t sizes[] = {0, 1, 4095, 4097, 4 << 20, (4 << 20) + 1, (9 << 20) + 3};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    Bytes bytes;
    const std::string expected = fill(bytes, size, 65521);
    std::string to = "before|";
    bytes.move_into(to);
    EXPECT_EQ(to.size(), 7 + size);
    EXPECT_TRUE(to == "before|" + expected);
    EXPECT_TRUE(bytes.empty());
    bytes.append("again");
    EXPECT_EQ(bytes, "again");
  }
}

TEST(Bytes, EmptyAndEmbeddedNulBytesCompareAsBytes) {
  const Bytes empty;
  EXPECT_EQ(empty, "");
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.str(), "");
  Bytes with_nul(std::string_view("a\0b", 3));
  EXPECT_NE(with_nul, "a");
  EXPECT_EQ(with_nul, std::string_view("a\0b", 3));
  std::ostringstream shown;
  shown << with_nul;
  EXPECT_EQ(shown.str(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace platform
