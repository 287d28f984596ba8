/*
 * Drives JunitWriter through whole runs against a RecordingSink and compares the XML it writes as
 * exact strings. The helper testcase_xml plays begin_run, test_finished and end_run on a fresh
 * writer and cuts out what one result became, which the table of cases and the suite test rely on.
 * The remaining tests look at the document as a whole: when the writes happen, which tally counts
 * reach the testsuite tag, and what is left when the sink fails. Result elements appear only once
 * end_run has been called, so a test has to finish the run before it reads them.
 */
#include "runner/report/junit.h"

#include <gtest/gtest.h>

#include <string>

#include "runner/report/json_test_sink.h"

namespace runner {
namespace {

using std::chrono::nanoseconds;
using testing::RecordingSink;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The integration kind is the default, which is why the expected elements of kTest carry
// classname="integration".
TestDescriptor make_desc(std::string_view name, TestKind kind = TestKind::kIntegration) {
  TestDescriptor d;
  d.name = name;
  d.kind = kind;
  return d;
}

// CompletedTest holds a pointer to its descriptor, so this one lives at namespace scope and
// outlasts the results that point to it.
const TestDescriptor kTest = make_desc("repeat_run");

// Runs one result through a fresh writer and returns what end_run wrote
// between the testsuite's open tag and its closing elements.
std::string testcase_xml(const CompletedTest& test, bool show_output) {
  RecordingSink sink;
  JunitWriter writer(sink, {.show_output = show_output});
  EXPECT_TRUE(writer.begin_run(1, std::nullopt).ok());
  EXPECT_TRUE(writer.test_finished(test, RunTally{}).ok());
  EXPECT_TRUE(writer.end_run(RunTally{}).ok());
  const std::string text = sink.text();
  // The marker ends the testsuite's open tag, including the space the writer puts before the
  // bracket. It reads skipped="0" even for the ignored case, because the counts come from the
  // tally given to end_run, which here is a default one, and not from the results.
  const std::string open = "skipped=\"0\" >";
  const std::string close = "<system-out/><system-err/></testsuite></testsuites>\n";
  const auto start = text.find(open) + open.size();
  const auto end = text.rfind(close);
  // On a mismatch the whole document is printed, since the cut-out piece would say little about a
  // changed tail.
  EXPECT_NE(end, std::string::npos) << text;
  return text.substr(start, end - start);
}

// One row of the table: a result, the show_output setting it is written under, and the exact
// element expected. An empty xml means that the result leaves no element at all.
struct Case {
  const char* label;
  Outcome outcome;
  std::optional<nanoseconds> exec_time;
  std::string output;
  bool show_output;
  std::string xml;
};

// Times are seconds without trailing zeros: 2'300'000 ns gives 0.0023, and a missing time gives 0.
// A newline in output is written as &#xA; between two CDATA sections, so "hi\n" ends with an empty
// section. The sequence "]]>" would close a section early, so "x]]>y" is split into "x]]" and
// ">y". A failure shows its output even with show_output off, while a timeout leaves it out even
// with show_output on.
const Case kCases[] = {
    {"ok",
     {Outcome::kOk, ""},
     std::nullopt,
     "",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="0"/>)"},
    {"ok output hidden",
     {Outcome::kOk, ""},
     nanoseconds(1'500'000'000),
     "hi",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="1.5"/>)"},
    {"ok output shown",
     {Outcome::kOk, ""},
     std::nullopt,
     "hi\n",
     true,
     R"(<testcase classname="integration" name="repeat_run" time="0"><system-out><![CDATA[hi]]>&#xA;<![CDATA[]]></system-out></testcase>)"},
    {"failed silent",
     {Outcome::kFailed, ""},
     nanoseconds(2'300'000),
     "",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="0.0023"><failure type="assert"/></testcase>)"},
    {"failed with output",
     {Outcome::kFailed, ""},
     std::nullopt,
     "x]]>y",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="0"><failure type="assert"/><system-out><![CDATA[x]]]]><![CDATA[>y]]></system-out></testcase>)"},
    {"failed with message",
     {Outcome::kFailedMsg, "panicked after reporting success"},
     std::nullopt,
     "",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="0"><failure message="panicked after reporting success" type="assert"/></testcase>)"},
    {"message needing escapes",
     {Outcome::kFailedMsg, "a<b & \"c\"\n"},
     std::nullopt,
     "o",
     false,
     R"(<testcase classname="integration" name="repeat_run" time="0"><failure message="a&lt;b &amp; &quot;c&quot;&#xA;" type="assert"/><system-out><![CDATA[o]]></system-out></testcase>)"},
    {"time limit hides output",
     {Outcome::kTimeFailed, ""},
     nanoseconds(3'000'000'000),
     "late",
     true,
     R"(<testcase classname="integration" name="repeat_run" time="3"><failure type="timeout"/></testcase>)"},
    {"ignored", {Outcome::kIgnored, ""}, std::nullopt, "x", true, ""},
};

TEST(JunitWriter, WritesEachResultAsItsElement) {
  for (const auto& c : kCases) {
    CompletedTest test{0, &kTest, c.outcome, c.exec_time, c.output};
    EXPECT_EQ(testcase_xml(test, c.show_output), c.xml) << c.label;
  }
}

// A test with a suite is filed under it, by the rest of its name; a name
// that does not start with its suite is shown whole.
TEST(JunitWriter, FilesASuitesTestsUnderTheSuite) {
  // The separator after the suite goes too, whether "." or "::". "Small/Squares.Positive/0" loses
  // "Small/Squares" and the dot, which leaves "Positive/0"; the slash inside the suite does not
  // split it.
  const struct {
    std::string_view name;
    std::string_view suite;
    std::string xml;
  } cases[] = {
      {"Parser.Reads<Ini>", "Parser",
       R"(<testcase classname="Parser" name="Reads&lt;Ini&gt;" time="0"/>)"},
      {"ini::parses_sections", "ini",
       R"(<testcase classname="ini" name="parses_sections" time="0"/>)"},
      {"Small/Squares.Positive/0", "Small/Squares",
       R"(<testcase classname="Small/Squares" name="Positive/0" time="0"/>)"},
      {"other", "Parser", R"(<testcase classname="Parser" name="other" time="0"/>)"},
  };
  for (const auto& c : cases) {
    // The descriptor is local to the loop body, which is long enough: testcase_xml finishes its
    // writer before it returns.
    TestDescriptor desc = make_desc(c.name);
    desc.suite = c.suite;
    CompletedTest test{0, &desc, {Outcome::kOk, ""}, std::nullopt, ""};
    EXPECT_EQ(testcase_xml(test, false), c.xml) << c.name;
  }
}

TEST(JunitWriter, WritesTheDocumentOnOneLineAtTheEnd) {
  // The name consists of the five characters XML has predefined entities for, so the expected text
  // below shows each of them escaped in an attribute.
  const TestDescriptor odd = make_desc("<&\"'>", TestKind::kUnit);
  const TestDescriptor doc = make_desc("doc_example", TestKind::kDocTest);
  RecordingSink sink;
  JunitWriter writer(sink, {});
  ASSERT_TRUE(writer.begin_run(4, 7).ok());
  // The declaration goes out as a single write and is flushed at once. The shuffle seed 7 passed
  // to begin_run shows up nowhere in the document.
  EXPECT_EQ(sink.writes, std::vector<std::string>{std::string(kDeclaration)});
  EXPECT_TRUE(sink.flushed());

  // Nothing but end_run writes after the declaration.
  RunTally tally;
  tally.total = 4;
  for (const auto* desc : {&odd, &kTest, &doc}) {
    ASSERT_TRUE(writer.test_started(*desc).ok());
    ASSERT_TRUE(writer.test_running_long(*desc).ok());
  }
  // Result 1 is delivered before result 0, and the expected elements keep that order of arrival,
  // not the order of the ids.
  ASSERT_TRUE(
      writer.test_finished({1, &kTest, {Outcome::kFailed, ""}, std::nullopt, ""}, tally).ok());
  ASSERT_TRUE(writer.test_finished({0, &odd, {Outcome::kOk, ""}, std::nullopt, ""}, tally).ok());
  // The ignored result gets no element and is visible only as skipped="1", so the document has
  // three testcases beside tests="4".
  ASSERT_TRUE(
      writer.test_finished({2, &doc, {Outcome::kIgnored, ""}, std::nullopt, ""}, tally).ok());
  ASSERT_TRUE(writer.test_finished({3, &doc, {Outcome::kOk, ""}, std::nullopt, ""}, tally).ok());
  EXPECT_EQ(sink.writes.size(), 1u);

  // These counts fill the testsuite tag: failed becomes failures="1", ignored becomes skipped="1"
  // and total stays 4.
  tally.passed = 2;
  tally.failed = 1;
  tally.ignored = 1;
  ASSERT_TRUE(writer.end_run(tally).ok());
  EXPECT_TRUE(sink.flushed());
  std::string rest;
  // Index 0 is the declaration checked above. Joining the rest keeps the test independent of how
  // many writes end_run uses.
  for (std::size_t i = 1; i < sink.writes.size(); ++i) rest += sink.writes[i];
  EXPECT_EQ(rest,
            "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
            "failures=\"1\" tests=\"4\" skipped=\"1\" >"
            "<testcase classname=\"integration\" name=\"repeat_run\" time=\"0\">"
            "<failure type=\"assert\"/></testcase>"
            "<testcase classname=\"unit\" name=\"&lt;&amp;&quot;&apos;&gt;\" time=\"0\"/>"
            "<testcase classname=\"doctest\" name=\"doc_example\" time=\"0\"/>"
            "<system-out/><system-err/></testsuite></testsuites>\n");
}

TEST(JunitWriter, EmptyRunHasNoTestcase) {
  RecordingSink sink;
  JunitWriter writer(sink, {.show_output = true});
  ASSERT_TRUE(writer.begin_run(0, std::nullopt).ok());
  RunTally tally;
  // Tests filtered out are not counted: the expected tag still says tests="0" and skipped="0".
  tally.filtered_out = 7;
  ASSERT_TRUE(writer.end_run(tally).ok());
  EXPECT_EQ(sink.text(), std::string(kDeclaration) +
                             "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" "
                             "errors=\"0\" failures=\"0\" tests=\"0\" skipped=\"0\" >"
                             "<system-out/><system-err/></testsuite></testsuites>\n");
}

TEST(JunitWriter, ReturnsTheSinkErrorAndLeavesOnlyTheDeclaration) {
  RecordingSink sink;
  // Writes are numbered from 0, so the declaration succeeds and the next write, the first one of
  // end_run, fails.
  sink.fail_from_write(1);
  JunitWriter writer(sink, {});
  ASSERT_TRUE(writer.begin_run(1, std::nullopt).ok());
  // This succeeds although the sink would already refuse a write, because test_finished only
  // stores the result. The error surfaces in end_run.
  ASSERT_TRUE(writer.test_finished({0, &kTest, {Outcome::kOk, ""}, std::nullopt, ""}, {}).ok());
  RunTally tally;
  tally.total = 1;
  tally.passed = 1;
  const IoStatus status = writer.end_run(tally);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), platform::ErrorKind::BrokenPipe);
  EXPECT_EQ(sink.text(), kDeclaration);

  RecordingSink dead;
  // Here even the declaration fails, so begin_run itself has to report the error.
  dead.fail_from_write(0);
  JunitWriter early(dead, {});
  EXPECT_FALSE(early.begin_run(1, std::nullopt).ok());
}

// These are the class names for tests without a suite; a suite takes the place of the kind.
TEST(JunitClassname, NamesEveryKind) {
  EXPECT_EQ(junit_classname(TestKind::kIntegration), "integration");
  EXPECT_EQ(junit_classname(TestKind::kUnit), "unit");
  EXPECT_EQ(junit_classname(TestKind::kDocTest), "doctest");
  EXPECT_EQ(junit_classname(TestKind::kUnknown), "unknown");
}

}  // namespace
}  // namespace runner
