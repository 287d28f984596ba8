// The comparison and throws checks: the exact message each writes when it
// fails, that passing checks write nothing, and that values of every kind of
// type compile and render (ints, enums, printable and unprintable user types).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/capture.h"
#include "runner/failure.h"
#include "runner/testing/capture_scope.h"

namespace checks_test {

enum Plain { kPlainZero, kPlainTwo = 2 };
// The one-byte base type is the point of this enum: its values must render as the numbers 1 and 7,
// as the "scoped enum" row below expects, and not as the characters with those codes.
enum class Colour : unsigned char { kRed = 1, kGreen = 7 };

// Printable through operator<< only.
struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

// Comparable but without any printer.
struct Opaque {
  int id;
  // Defaulting operator<=> also declares a defaulted operator==, so this one line serves the less
  // and less-or-equal checks alike. No operator<< or debug() exists for the type, which is what
  // brings out the <unprintable ...> rendering.
  auto operator<=>(const Opaque&) const = default;
};

// With its own debug() beside it, which wins over operator<<.
struct Version {
  int major;
  bool operator==(const Version&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Version& v) { return out << v.major; }
// The "v" prefix tells the two printers apart: Version{1} gives "v1" here and "1" through
// operator<<, so the expected text "left: v1" shows which one was used.
std::string debug(const Version& v) { return "v" + std::to_string(v.major); }

// Derives from std::runtime_error and so from std::exception: a check that expects either accepts
// it, while the std::logic_error that parse("!") throws is unrelated to it and must count as
// another exception.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int add(int a, int b) { return a + b; }
// Chooses its ending by the exact text: "{" throws the expected class, "!" another standard
// exception whose text holds a line break and quotes that need escaping, "?" an int that has no
// what(). Other texts, "{}" and the empty one among them, return 0.
int parse(const std::string& text) {
  if (text == "{") throw ParseError("unexpected end");
  if (text == "!") throw std::logic_error("line 1:\n\"!\"");
  if (text == "?") throw 42;
  return 0;
}

}  // namespace checks_test

namespace runner {
namespace {

using namespace checks_test;

// Runs `check` with the calling thread capturing, so that the notice stays
// out of the test log; answers the failure's message, or none when it passed.
std::optional<std::string> failure_of(const std::function<void()>& check, std::string* notice) {
  // Stays empty unless the handler below fills it, which is how callers tell a pass from a
  // failure. Only FailureSignal is caught, so an exception of another type leaves this function
  // instead of looking like a failed check.
  std::optional<std::string> message;
  {
    // Lives just for the inner block, so capturing has ended before the caller's own EXPECT lines
    // run. The notice must be taken out of the buffer inside that block, after the check has
    // either returned or thrown.
    testing::CaptureScope capture;
    try {
      check();
    } catch (const FailureSignal& failure) {
      message = failure.payload;
    }
    *notice = capture.buffer->take();
  }
  return message;
}

// One row of the table below. Some checks capture locals of the test by reference, so the rows
// must not outlive the test body.
struct FailingCheck {
  const char* label;
  std::function<void()> check;
  const char* message;
};

TEST(Checks, FailedChecksWriteTheirExactMessage) {
  const Point origin{0, 0};
  const std::optional<std::string> none;
  // Each check here has to fail, and the text is compared byte for byte, the padding before "left"
  // and "right" included. Two rows depend on exact values: 0.1 + 0.2 must print as
  // 0.30000000000000004, not rounded to 0.3, and -1 > 0u must fail by value, whereas the built-in
  // comparison would turn -1 into the largest unsigned number and pass.
  const FailingCheck cases[] = {
      {"int equality", [] { RUNNER_ASSERT_EQ(add(2, 2), 5); },
       "assertion `left == right` failed\n  left: 4\n right: 5"},
      {"texts keep their rendering", [] { RUNNER_ASSERT_EQ(std::string("a\"\n"), "b"); },
       "assertion `left == right` failed\n  left: \"a\\\"\\n\"\n right: \"b\""},
      {"optional text", [&] { RUNNER_ASSERT_EQ_MSG(none, std::optional<std::string>("x"), "why"); },
       "assertion `left == right` failed: why\n  left: None\n right: Some(\"x\")"},
      {"inequality", [] { RUNNER_ASSERT_NE(3, 3); },
       "assertion `left != right` failed\n  left: 3\n right: 3"},
      {"less", [] { RUNNER_ASSERT_LT(2.5, 0.1 + 0.2); },
       "assertion `left < right` failed\n  left: 2.5\n right: 0.30000000000000004"},
      {"less or equal with message",
       [] { RUNNER_ASSERT_LE_MSG(9u, 8, "budget " + std::to_string(8)); },
       "assertion `left <= right` failed: budget 8\n  left: 9\n right: 8"},
      {"greater", [] { RUNNER_ASSERT_GT(-1, 0u); },
       "assertion `left > right` failed\n  left: -1\n right: 0"},
      {"greater or equal", [] { RUNNER_ASSERT_GE(false, true); },
       "assertion `left >= right` failed\n  left: false\n right: true"},
      {"operator<<",
       [&] {
         // The parentheses around the second Point are needed: the preprocessor splits macro
         // arguments at commas inside braces, so a bare Point{1, -2} would arrive as two
         // arguments.
         RUNNER_ASSERT_EQ(origin, (Point{1, -2}));
       },
       "assertion `left == right` failed\n  left: (0, 0)\n right: (1, -2)"},
      {"own debug() wins", [] { RUNNER_ASSERT_EQ(Version{1}, Version{2}); },
       "assertion `left == right` failed\n  left: v1\n right: v2"},
      {"plain enum", [] { RUNNER_ASSERT_EQ(kPlainZero, kPlainTwo); },
       "assertion `left == right` failed\n  left: 0\n right: 2"},
      {"scoped enum", [] { RUNNER_ASSERT_EQ(Colour::kRed, Colour::kGreen); },
       "assertion `left == right` failed\n  left: 1\n right: 7"},
      {"unprintable", [] { RUNNER_ASSERT_LT(Opaque{2}, Opaque{1}); },
       "assertion `left < right` failed\n  left: <unprintable `checks_test::Opaque`>\n"
       " right: <unprintable `checks_test::Opaque`>"},
      {"null pointer", [] { RUNNER_ASSERT_NE(nullptr, nullptr); },
       "assertion `left != right` failed\n  left: nullptr\n right: nullptr"},
      {"throws: nothing thrown", [] { RUNNER_ASSERT_THROWS(parse("{}"), ParseError); },
       "assertion `parse(\"{}\") throws ParseError` failed\n  expected: ParseError\n"
       "    thrown: nothing"},
      {"throws: another exception",
       [] { RUNNER_ASSERT_THROWS_MSG(parse("!"), ParseError, "bad input"); },
       "assertion `parse(\"!\") throws ParseError` failed: bad input\n  expected: ParseError\n"
       "    thrown: std::logic_error: \"line 1:\\n\\\"!\\\"\""},
      {"throws: not an exception class", [] { RUNNER_ASSERT_THROWS(parse("?"), std::exception); },
       "assertion `parse(\"?\") throws std::exception` failed\n  expected: std::exception\n"
       "    thrown: int"},
      {"nothrow", [] { RUNNER_ASSERT_NOTHROW(parse("{")); },
       "assertion `parse(\"{\") does not throw` failed\n"
       "  thrown: checks_test::ParseError: \"unexpected end\""},
      {"nothrow with message", [] { RUNNER_ASSERT_NOTHROW_MSG(parse("?"), "must parse"); },
       "assertion `parse(\"?\") does not throw` failed: must parse\n  thrown: int"},
  };
  for (const FailingCheck& c : cases) {
    std::string notice;
    const std::optional<std::string> message = failure_of(c.check, &notice);
    // Stops the test when a check passed by mistake, since the next line dereferences the
    // optional.
    ASSERT_TRUE(message) << c.label;
    EXPECT_EQ(*message, c.message) << c.label;
    // The notice carries the message whole, followed by its line break.
    EXPECT_NE(notice.find("checks_test.cc:"), std::string::npos) << c.label;
    // The leading ":\n" demands that the message start on its own line right after the notice's
    // heading. A notice that cut or indented the message would not match.
    EXPECT_NE(notice.find(":\n" + *message + "\n"), std::string::npos) << c.label << notice;
  }
}

TEST(Checks, PassingChecksWriteNothing) {
  const std::vector<std::function<void()>> passing = {
      [] { RUNNER_ASSERT_EQ(add(2, 2), 4); },
      [] { RUNNER_ASSERT_EQ(std::string("a"), "a"); },
      [] { RUNNER_ASSERT_NE(Colour::kRed, Colour::kGreen); },
      [] { RUNNER_ASSERT_LT(-1, 0u); },  // by value, not after a conversion to unsigned
      [] { RUNNER_ASSERT_LE(Opaque{1}, Opaque{1}); },
      [] { RUNNER_ASSERT_GT(std::size_t{3}, 2); },
      [] {
        // Compares two bools, as Point has equality but no ordering. The outer parentheses keep
        // the commas within the braces from splitting the macro's arguments.
        RUNNER_ASSERT_GE((Point{1, 1} == Point{1, 1}), true);
      },
      [] { RUNNER_ASSERT_THROWS(parse("{"), ParseError); },
      [] { RUNNER_ASSERT_THROWS(parse("{"), std::exception); },  // a base class
      [] { RUNNER_ASSERT_NOTHROW(parse("{}")); },
  };
  // The functions carry no label, so the index in the list is what identifies a case in the log.
  for (std::size_t i = 0; i < passing.size(); ++i) {
    std::string notice;
    EXPECT_EQ(failure_of(passing[i], &notice), std::nullopt) << "case " << i;
    EXPECT_EQ(notice, "") << "case " << i;
  }
}

TEST(Checks, MessagesAreBuiltOnlyOnFailure) {
  int built = 0;
  // Counts its own calls, so the test can see whether a macro evaluated its message argument.
  const auto message = [&] {
    ++built;
    return std::string("m");
  };
  std::string notice;
  failure_of([&] { RUNNER_ASSERT_EQ_MSG(1, 1, message()); }, &notice);
  failure_of([&] { RUNNER_ASSERT_THROWS_MSG(parse("{"), ParseError, message()); }, &notice);
  // parse("") falls through to return 0, so nothing is thrown and this third check passes too.
  failure_of([&] { RUNNER_ASSERT_NOTHROW_MSG(parse(""), message()); }, &notice);
  EXPECT_EQ(built, 0);
  // 1 < 1 is false, so this is the single failing check of the test. The count going from 0 to
  // exactly 1 also shows that the message is built once, not once for the payload and again for
  // the notice.
  failure_of([&] { RUNNER_ASSERT_LT_MSG(1, 1, message()); }, &notice);
  EXPECT_EQ(built, 1);
}

TEST(Checks, FailedCheckInsideTheExpressionIsNotSwallowed) {
  // The inner check's failure is the test's failure, not "thrown: ...".
  std::string notice;
  // The failing assertion leaves the lambda before the return. The return gives the lambda an int
  // result, so that it can stand as an expression in the checks below.
  const auto inner = [] {
    RUNNER_ASSERT_EQ(1, 2);
    return 0;
  };
  // Expecting std::exception is the hardest case, as it is the broadest standard class. The
  // outcome must still be the inner message for 1 and 2, without the outer check's "throws"
  // wording.
  EXPECT_EQ(failure_of([&] { RUNNER_ASSERT_THROWS(inner(), std::exception); }, &notice),
            "assertion `left == right` failed\n  left: 1\n right: 2");
  EXPECT_EQ(failure_of([&] { RUNNER_ASSERT_NOTHROW(inner()); }, &notice),
            "assertion `left == right` failed\n  left: 1\n right: 2");
}

TEST(Checks, EachValueIsEvaluatedOnce) {
  int calls = 0;
  // Gives a different value on each call, so a second evaluation, say to render the message, would
  // show up both as calls == 2 and as "left: 2" in the notice.
  const auto next = [&] { return ++calls; };
  std::string notice;
  failure_of([&] { RUNNER_ASSERT_EQ(next(), 5); }, &notice);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(notice.find("  left: 1\n"), std::string::npos) << notice;
}

}  // namespace
}  // namespace runner
