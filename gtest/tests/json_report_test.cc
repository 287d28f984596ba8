// The JSON report of --gtest_output=json, read back with nlohmann-json:
// its counts, order, statuses and failures for runs that end in every way.
#include "gtest/src/json_report.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runner/result.h"

namespace {

using nlohmann::json;
using runner::CompletedTest;
using runner::Outcome;
using runner::TestDescriptor;
using testing::internal::failures_from_message;
using testing::internal::JsonReport;
using testing::internal::JsonTestFacts;

// The result keeps a pointer to `desc`, not a copy, so the descriptor has to outlive it. The run
// time is fixed at 7 ms, which lets the tests below state exact times.
CompletedTest result(const TestDescriptor& desc, Outcome::Kind kind, std::string message = "",
                     std::string output = "") {
  CompletedTest test;
  test.desc = &desc;
  test.outcome.kind = kind;
  test.outcome.message = std::move(message);
  test.stdout_bytes = std::move(output);
  test.run_time = std::chrono::milliseconds(7);
  return test;
}

// A table of two suites whose tests end in every way, reported in an order
// other than that of registration, as parallel workers report them.
struct MixedRun {
  // Positions in this list serve as indices into `descs` throughout the tests, and as the
  // registration order in the facts, so a new name belongs at the end.
  std::vector<std::string> names = {"Math.Adds",         "Math.Fails",        "Math.Skips",
                                    "Math.DISABLED_Off", "Words/Len.Short/0", "Words/Len.Short/1",
                                    "Math.TimesOut"};
  std::vector<TestDescriptor> descs;
  std::map<const TestDescriptor*, JsonTestFacts> facts;
  // The lambda captures `this` and looks the facts up when it is called, so the constructor can
  // still fill them in after the report is built. A copied MixedRun would keep a report that reads
  // the original's facts.
  JsonReport report{"", [this](const TestDescriptor& d) { return facts.at(&d); }};

  MixedRun() {
    // Sized once, before an address is taken: `facts` is keyed by the descriptors' addresses, and
    // growing the vector later would leave those keys dangling.
    descs.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      descs[i].name = names[i];
      // The split is at the first dot, so "Words/Len.Short/0" gives the suite "Words/Len" and the
      // test "Short/0".
      const std::size_t dot = names[i].find('.');
      JsonTestFacts& f = facts[&descs[i]];
      f.suite = names[i].substr(0, dot);
      f.name = names[i].substr(dot + 1);
      f.file = "t.cc";
      f.line = static_cast<int>(10 + i);
      f.order = i;
      // An empty list that is present: the failures are known and there are none. That differs
      // from the nullopt set further down, where they are unknown.
      f.failures = std::vector<std::string>();
    }
    descs[3].ignored = true;
    facts[&descs[4]].value_param = "\"a\"";
    facts[&descs[5]].value_param = "\"bb\"";
    // Math.Fails ran here; Words/Len.Short/1 in a process of its own, which
    // leaves the failures to its notice; Math.TimesOut went past its limit.
    facts[&descs[1]].failures = std::vector<std::string>{"t.cc:12\nExpected equality\n  1\n  2",
                                                         "t.cc:13\nValue of: false"};
    facts[&descs[5]].failures.reset();
  }

  json run() {
    EXPECT_TRUE(report.begin_run(descs.size(), std::nullopt).ok());
    // Short/1 comes before Short/0 and before the Math tests, so the report has to sort by
    // `order`. Its message is empty and its output surrounds the notice with other text, which
    // must not end up in the failures.
    const std::vector<CompletedTest> results = {
        result(descs[5], Outcome::kFailed, "",
               "printed first\nthread 'Words/Len.Short/1' (12) panicked at t.cc:15:1:\n"
               "1 check failed:\n  t.cc:16: Expected: (size) < (10)\nnote: run with ...\n"),
        result(descs[0], Outcome::kOk),
        result(descs[1], Outcome::kFailedMsg, "2 checks failed:\n  t.cc:12: Expected equality"),
        result(descs[2], Outcome::kIgnored, "not here"),
        result(descs[3], Outcome::kIgnored),
        result(descs[4], Outcome::kOk),
        result(descs[6], Outcome::kTimeFailed),
    };
    for (const CompletedTest& test : results) {
      EXPECT_TRUE(report.test_started(*test.desc).ok());
      EXPECT_TRUE(report.test_finished(test, runner::RunTally()).ok());
    }
    return json::parse(report.render(std::chrono::milliseconds(1234)));
  }
};

TEST(JsonReport, CountsAndOrdersAsGoogleTest) {
  MixedRun run;
  const json doc = run.run();
  EXPECT_EQ(doc["tests"], 7);
  // Math.Fails, Math.TimesOut and Words/Len.Short/1; the skipped test and the disabled one are not
  // failures.
  EXPECT_EQ(doc["failures"], 3);
  EXPECT_EQ(doc["disabled"], 1);
  EXPECT_EQ(doc["errors"], 0);
  EXPECT_EQ(doc["name"], "AllTests");
  EXPECT_EQ(doc["time"], "1.234s");
  // The clock decides the value, so only its form is checked.
  EXPECT_TRUE(std::regex_match(doc["timestamp"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  // An assertion that ends the test, because the lines below index both suites and a const json
  // array does not check its bounds.
  ASSERT_EQ(doc["testsuites"].size(), 2u);
  const json& math = doc["testsuites"][0];
  EXPECT_EQ(math["name"], "Math");
  EXPECT_EQ(math["tests"], 5);
  EXPECT_EQ(math["failures"], 2);
  EXPECT_EQ(math["disabled"], 1);
  EXPECT_EQ(math["time"], "0.028s");  // four tests of 7 ms; the disabled one never ran
  std::vector<std::string> order;
  for (const json& test : math["testsuite"]) order.push_back(test["name"]);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Adds", "Fails", "Skips", "DISABLED_Off", "TimesOut"}));
  const json& words = doc["testsuites"][1];
  EXPECT_EQ(words["name"], "Words/Len");
  // Short/0 finished after Short/1 but is listed first, so tests are sorted within a suite too.
  EXPECT_EQ(words["testsuite"][0]["value_param"], "\"a\"");
  EXPECT_EQ(words["testsuite"][0]["classname"], "Words/Len");
  EXPECT_FALSE(math["testsuite"][0].contains("value_param"));
  EXPECT_FALSE(math["testsuite"][0].contains("type_param"));
}

TEST(JsonReport, StatusAndResultOfEachEnding) {
  MixedRun run;
  const json doc = run.run();
  const json& math = doc["testsuites"][0]["testsuite"];
  const auto status = [](const json& test) {
    return test["status"].get<std::string>() + " " + test["result"].get<std::string>();
  };
  EXPECT_EQ(status(math[0]), "RUN COMPLETED");
  EXPECT_EQ(status(math[1]), "RUN COMPLETED");
  EXPECT_EQ(status(math[2]), "RUN SKIPPED");
  // This test and Math.Skips both end as kIgnored; what sets them apart is the descriptor's
  // `ignored` flag, which only this one has.
  EXPECT_EQ(status(math[3]), "NOTRUN SUPPRESSED");
  EXPECT_EQ(math[3]["timestamp"], "1970-01-01T00:00:00Z");
  // result() gave this test 7 ms like the others, yet the report shows no time for it.
  EXPECT_EQ(math[3]["time"], "0s");
  EXPECT_EQ(math[0]["time"], "0.007s");
  EXPECT_EQ(math[0]["file"], "t.cc");
  EXPECT_EQ(math[0]["line"], 10);
  EXPECT_FALSE(math[0].contains("failures"));
  // Its message "not here" is a skip reason and must not turn into a failure.
  EXPECT_FALSE(math[2].contains("failures"));
}

// The failures in full where this process ran the test, else each check's
// first line from its notice, else the result's own words.
TEST(JsonReport, FailuresFromEverySource) {
  MixedRun run;
  const json doc = run.run();
  const json& math = doc["testsuites"][0]["testsuite"];
  // The full texts in the facts win over the result's message, which holds only a first line.
  EXPECT_EQ(math[1]["failures"],
            json::parse(R"j([{"failure": "t.cc:12\nExpected equality\n  1\n  2", "type": ""},
                            {"failure": "t.cc:13\nValue of: false", "type": ""}])j"));
  // Its list of failures is present but empty and its message is empty too, so the outcome itself
  // supplies the text.
  EXPECT_EQ(math[4]["failures"],
            json::parse(R"j([{"failure": "time limit exceeded", "type": ""}])j"));
  // With no list in the facts and no message, the entry comes from the captured output, and the ":
  // " after the position becomes a line break.
  EXPECT_EQ(doc["testsuites"][1]["testsuite"][1]["failures"],
            json::parse(R"j([{"failure": "t.cc:16\nExpected: (size) < (10)", "type": ""}])j"));
}

TEST(JsonReport, FailuresFromMessage) {
  struct Case {
    std::string message;
    std::vector<std::string> failures;
  };
  // Only the separator after the line number splits an entry, so "one: two" stays whole. The last
  // two messages lack the "checks failed:" heading and come back unchanged as a single failure.
  const Case cases[] = {
      {"1 check failed:\n  a.cc:3: Value of: x", {"a.cc:3\nValue of: x"}},
      {"2 checks failed:\n  a.cc:3: one: two\n  b.cc:40: three",
       {"a.cc:3\none: two", "b.cc:40\nthree"}},
      // A Windows path's drive letter is no position.
      {"1 check failed:\n  C:\\src\\a.cc:7: Failed", {"C:\\src\\a.cc:7\nFailed"}},
      {"the test process ended by signal 11", {"the test process ended by signal 11"}},
      {"12 checks failed but said otherwise", {"12 checks failed but said otherwise"}},
  };
  for (const Case& c : cases) EXPECT_EQ(failures_from_message(c.message), c.failures) << c.message;
}

TEST(JsonReport, WritesTheFileWhenTheRunEnds) {
  const std::string dir = testing::TempDir();
  const std::string path = platform::join_path(dir, "json_report_test.json");
  MixedRun run;
  JsonReport report(path, [&](const TestDescriptor& d) { return run.facts.at(&d); });
  ASSERT_TRUE(report.begin_run(1, std::nullopt).ok());
  ASSERT_TRUE(report.test_started(run.descs[0]).ok());
  ASSERT_TRUE(report.test_finished(result(run.descs[0], Outcome::kOk), runner::RunTally()).ok());
  // The file is read only after this call, which is the one that writes it.
  ASSERT_TRUE(report.end_run(runner::RunTally()).ok());
  const auto text = platform::read_file(path);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(json::parse(text.value())["testsuites"][0]["testsuite"][0]["name"], "Adds");
  (void)platform::remove_tree(path);

  // A directory cannot be opened as a file for writing, so end_run has to return the error.
  JsonReport at_directory(dir, [&](const TestDescriptor& d) { return run.facts.at(&d); });
  EXPECT_FALSE(at_directory.end_run(runner::RunTally()).ok());
}

}  // namespace
