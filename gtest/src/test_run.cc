// One test's run: its state (failures, skip, traces, temporary directory),
// the suite's and the environments' set-up, the fixture's SetUp, body and
// TearDown, and the result handed to the runner. A failed check is printed
// into the test's output in GoogleTest's form as it happens; the test then
// fails once, with a message that lists every failed check.
#include <atomic>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "gtest/src/front_end.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runner/check_log.h"
#include "runner/checks.h"
#include "runner/env_lookup.h"
#include "runner/isolation.h"
#include "runner/test_context.h"

namespace testing {
namespace internal {
namespace {

struct Trace {
  const char* file;
  int line;
  std::string message;
};

// The running test's state. Checks on the test's own thread find it
// directly; those on a helper thread the runner started for the test
// (runner::TestThread) find it by the test's check log, which the helper's
// context shares; those on any other thread (std::thread) find it as the
// one test running, which holds whenever tests run one at a time, as
// GoogleTest runs them.
struct TestState {
  explicit TestState(const TestRecord& r) : record(r) {}
  const TestRecord& record;
  std::mutex mutex;
  int fatal_failures = 0;
  int nonfatal_failures = 0;
  bool skipped = false;
  std::string skip_reason;
  // "file:line: first line of the text" for each failed check, kept in the
  // runner's check log of the test (which fails the test once, listing
  // them), or here when the test runs outside the runner's execution.
  std::shared_ptr<runner::CheckLog> log;
  std::vector<std::string> failure_lines;
  // Each failed check in full, "file:line" and its text, for the reports
  // that list them (--gtest_output=json).
  std::vector<std::string> failures;
  std::string temp_dir;
  int death_tests = 0;
  // What a thread of the test's own that the runner does not know (a
  // std::thread) borrows while it reports a failure, so that the failure's
  // text joins the test's output.
  std::optional<runner::TestContext> helper_context;
};

// SCOPED_TRACE's traces are the calling thread's, as GoogleTest keeps them:
// a helper thread's failures show the traces it pushed itself.
thread_local std::vector<Trace> t_traces;

thread_local TestState* t_state = nullptr;
std::mutex g_running_mutex;
std::vector<TestState*> g_running;
// Checks that failed on a thread no test could be found for while several
// tests ran: they fail the run, as no test can carry them.
std::atomic<int> g_stray_failures{0};

TestState* current_state() {
  if (t_state) return t_state;
  const runner::TestContext* context = runner::current_test_context();
  const std::lock_guard<std::mutex> lock(g_running_mutex);
  if (context && context->checks) {
    for (TestState* state : g_running) {
      if (state->log == context->checks) return state;
    }
  }
  return g_running.size() == 1 ? g_running.front() : nullptr;
}

bool several_tests_running() {
  const std::lock_guard<std::mutex> lock(g_running_mutex);
  return g_running.size() > 1;
}

// The test's full failures, kept once it ends for the reports of this
// process's run.
std::mutex g_failures_mutex;
std::map<const TestRecord*, std::vector<std::string>> g_failures;

class StateScope {
 public:
  explicit StateScope(TestState* state) : previous_(t_state) {
    t_state = state;
    const std::lock_guard<std::mutex> lock(g_running_mutex);
    g_running.push_back(state);
  }
  ~StateScope() {
    {
      const std::lock_guard<std::mutex> lock(g_running_mutex);
      std::erase(g_running, t_state);
    }
    t_state = previous_;
  }
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

 private:
  TestState* previous_;
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The suites set up in this process, in order, and whether each is.
std::mutex g_suites_mutex;
std::map<std::string, bool> g_suite_set_up;
std::vector<const TestRecord*> g_suite_order;

std::once_flag g_environments_once;
bool g_environments_set_up = false;

std::vector<std::unique_ptr<Environment>>& environments() {
  static std::vector<std::unique_ptr<Environment>> list;
  return list;
}

// Calls `fn`; an exception it throws (in a suite built with exceptions) is
// a failure of the test, as GoogleTest reports it.
template <typename Fn>
void guarded(const char* where, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    RecordResult(ResultKind::kNonFatalFailure, "unknown file", -1,
                 std::string("C++ exception with description \"") + e.what() + "\" thrown in " +
                     where + ".");
  } catch (...) {
    RecordResult(ResultKind::kNonFatalFailure, "unknown file", -1,
                 std::string("Unknown C++ exception thrown in ") + where + ".");
  }
}

void set_up_environments() {
  std::call_once(g_environments_once, [] {
    g_environments_set_up = true;
    for (const auto& env : environments()) {
      guarded("the environment's SetUp()", [&] { env->SetUp(); });
    }
  });
}

void set_up_suite(const TestRecord& record) {
  const std::lock_guard<std::mutex> lock(g_suites_mutex);
  bool& done = g_suite_set_up[record.spec.suite];
  if (done) return;
  done = true;
  g_suite_order.push_back(&record);
  if (record.spec.set_up_suite) guarded("SetUpTestSuite()", record.spec.set_up_suite);
}

// A directory of the test's own: the one its process was given when it runs
// in a process of its own with TEST_TMPDIR set, else a new one, removed when
// the test ends.
std::string make_temp_dir(const TestRecord& record) {
  if (runner::is_test_child_process()) {
    if (auto given = platform::get_env_bytes("TEST_TMPDIR"); given && !given->empty()) {
      return *given;
    }
  }
  static std::atomic<unsigned> made{0};
  unsigned char random[6];
  std::string tag;
  if (platform::os_random_bytes(random, sizeof random).ok()) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char byte : random) {
      tag += kHex[byte >> 4];
      tag += kHex[byte & 15];
    }
  }
  (void)record;
  const std::string path = platform::join_path(platform::system_temp_dir(),
                                               "gtest-" + tag + "-" + std::to_string(made++));
  if (!platform::create_directory_exclusive(path).ok()) return platform::system_temp_dir();
  return path;
}

bool owns_temp_dir(const std::string& path) {
  return !path.empty() && path != platform::system_temp_dir() &&
         path != platform::get_env_bytes("TEST_TMPDIR").value_or("");
}

}  // namespace

void RecordResult(ResultKind kind, const char* file, int line, const std::string& text) {
  TestState* state = current_state();
  const TestPartResult::Type part = kind == ResultKind::kSuccess ? TestPartResult::kSuccess
                                    : kind == ResultKind::kSkip  ? TestPartResult::kSkip
                                    : kind == ResultKind::kFatalFailure
                                        ? TestPartResult::kFatalFailure
                                        : TestPartResult::kNonFatalFailure;
  if (kind == ResultKind::kSuccess) {
    notify_listeners([&](TestEventListener& l) { l.OnTestPartResult({part, file, line, text}); });
    return;
  }
  std::ostringstream out;
  out << (file ? file : "unknown file");
  if (line >= 0) out << ":" << line;
  out << ": " << (kind == ResultKind::kSkip ? "Skipped" : "Failure") << "\n";
  const std::string body =
      kind == ResultKind::kSkip && text.starts_with("Skipped") ? text.substr(7) : text;
  std::string message = body.starts_with("\n") ? body.substr(1) : body;
  if (!t_traces.empty() && kind != ResultKind::kSkip) {
    message += "\nGoogle Test trace:";
    for (auto it = t_traces.rbegin(); it != t_traces.rend(); ++it) {
      message += "\n" + std::string(it->file) + ":" + std::to_string(it->line) + ": " + it->message;
    }
  }
  out << message << "\n";
  if (state) {
    const std::lock_guard<std::mutex> lock(state->mutex);
    std::optional<runner::TestContext> borrowed;
    std::optional<runner::TestContextScope> borrowed_scope;
    if (!runner::current_test_context() && state->helper_context) {
      borrowed.emplace(*state->helper_context);
      borrowed_scope.emplace(*borrowed);
    }
    if (kind == ResultKind::kSkip) {
      state->skipped = true;
      state->skip_reason = message;
    } else {
      (kind == ResultKind::kFatalFailure ? state->fatal_failures : state->nonfatal_failures)++;
      // Composed by one stream: GCC 12 warns wrongly (-Wrestrict) about
      // the same text built with string operators.
      std::ostringstream where;
      where << (file ? file : "unknown file");
      if (line >= 0) where << ":" << line;
      state->failures.push_back(where.str() + "\n" + message);
      where << ": " << first_line(message);
      std::string entry = where.str();
      if (state->log) {
        const std::lock_guard<std::mutex> log_lock(state->log->mutex);
        state->log->failures.push_back(std::move(entry));
      } else {
        state->failure_lines.push_back(std::move(entry));
      }
    }
    std::cout << out.str() << std::flush;
  } else if (kind != ResultKind::kSkip && several_tests_running()) {
    // GoogleTest counts a failure on another thread for the test running;
    // with several running, none can be told, so the run fails instead.
    ++g_stray_failures;
    std::cerr << out.str()
              << "(this check failed on a thread that no running test is known to have "
                 "started, while several tests ran: the run fails for it; run with "
                 "--test-threads 1 to have it count for its test)\n"
              << std::flush;
  } else {
    // A check outside any test: nothing can fail for it but the run.
    if (kind != ResultKind::kSkip) ++g_stray_failures;
    std::cerr << out.str() << std::flush;
  }
  notify_listeners([&](TestEventListener& l) { l.OnTestPartResult({part, file, line, message}); });
}

void Recorder::operator=(const Message& message) const {
  std::string text = text_;
  const std::string user = message.GetString();
  if (!user.empty()) {
    if (!text.empty()) text += "\n";
    text += user;
  }
  RecordResult(kind_, file_, line_, text);
}

bool HasFatalFailureNow() { return FatalFailureCountNow() > 0; }
int FatalFailureCountNow() {
  TestState* state = current_state();
  if (!state) return 0;
  const std::lock_guard<std::mutex> lock(state->mutex);
  return state->fatal_failures;
}

runner::TestResult run_test_case(const void* data) {
  const TestRecord& record = *static_cast<const TestRecord*>(data);
  TestState state(record);
  if (runner::TestContext* context = runner::current_test_context()) {
    state.log = context->checks;
    state.helper_context = context->for_helper_thread();
  }
  {
    StateScope scope(&state);
    set_up_environments();
    set_up_suite(record);
    notify_listeners([&](TestEventListener& l) { l.OnTestStart(*record.info); });
    if (state.fatal_failures == 0 && !state.skipped) {
      Test* test = nullptr;
      guarded("the test fixture's constructor", [&] { test = record.spec.factory(); });
      if (test) {
        test->Run();
        guarded("the test fixture's destructor", [&] { delete test; });
      }
    }
    TestInfoAccess::set_result(*record.info, state.fatal_failures + state.nonfatal_failures > 0,
                               state.fatal_failures > 0, state.skipped);
    notify_listeners([&](TestEventListener& l) { l.OnTestEnd(*record.info); });
    if (owns_temp_dir(state.temp_dir)) (void)platform::remove_tree(state.temp_dir);
  }
  {
    const std::lock_guard<std::mutex> lock(g_failures_mutex);
    g_failures[&record] = state.failures;
  }
  // With the runner's check log, the runner fails the test for its checks
  // once it returns, as it does for the native non-fatal checks.
  if (auto message = runner::failed_checks_message(state.failure_lines)) return message;
  if (state.skipped && state.fatal_failures + state.nonfatal_failures == 0) {
    runner::skip_test(state.skip_reason);
  }
  return std::nullopt;
}

void run_test_alone(const TestRecord& record) {
  TestState state(record);
  StateScope scope(&state);
  set_up_environments();
  set_up_suite(record);
  Test* test = nullptr;
  guarded("the test fixture's constructor", [&] { test = record.spec.factory(); });
  if (test) {
    test->Run();
    guarded("the test fixture's destructor", [&] { delete test; });
  }
  if (owns_temp_dir(state.temp_dir)) (void)platform::remove_tree(state.temp_dir);
}

int next_death_test_index() {
  TestState* state = current_state();
  if (!state) return 0;
  const std::lock_guard<std::mutex> lock(state->mutex);
  return state->death_tests++;
}

std::optional<int> death_test_to_run() { return flags().internal_run_death_test; }

void tear_down_after_run() {
  std::vector<const TestRecord*> order;
  {
    const std::lock_guard<std::mutex> lock(g_suites_mutex);
    order.swap(g_suite_order);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->spec.tear_down_suite) guarded("TearDownTestSuite()", (*it)->spec.tear_down_suite);
  }
  if (g_environments_set_up) {
    for (auto it = environments().rbegin(); it != environments().rend(); ++it) {
      guarded("the environment's TearDown()", [&] { (*it)->TearDown(); });
    }
    g_environments_set_up = false;
  }
}

void AddEnvironment(Environment* env) { environments().emplace_back(env); }

void PushTrace(const char* file, int line, std::string message) {
  t_traces.push_back(Trace{file, line, std::move(message)});
}
void PopTrace() {
  if (!t_traces.empty()) t_traces.pop_back();
}

const TestRecord* current_record() {
  TestState* state = current_state();
  return state ? &state->record : nullptr;
}

bool current_skipped() {
  TestState* state = current_state();
  if (!state) return false;
  const std::lock_guard<std::mutex> lock(state->mutex);
  return state->skipped;
}
bool current_nonfatal() {
  TestState* state = current_state();
  if (!state) return false;
  const std::lock_guard<std::mutex> lock(state->mutex);
  return state->nonfatal_failures > 0;
}

int stray_failures() { return g_stray_failures.load(); }

std::optional<std::vector<std::string>> failures_of(const TestRecord& record) {
  const std::lock_guard<std::mutex> lock(g_failures_mutex);
  const auto it = g_failures.find(&record);
  if (it == g_failures.end()) return std::nullopt;
  return it->second;
}

std::string current_temp_dir() {
  TestState* state = current_state();
  if (!state) return {};
  const std::lock_guard<std::mutex> lock(state->mutex);
  if (state->temp_dir.empty()) state->temp_dir = make_temp_dir(state->record);
  return state->temp_dir;
}

}  // namespace internal

Test::Test() = default;
Test::~Test() = default;
void Test::SetUp() {}
void Test::TearDown() {}

void Test::Run() {
  internal::guarded("SetUp()", [this] { SetUp(); });
  if (!HasFatalFailure() && !IsSkipped())
    internal::guarded("the test body", [this] { TestBody(); });
  internal::guarded("TearDown()", [this] { TearDown(); });
}

bool Test::HasFatalFailure() { return internal::HasFatalFailureNow(); }
bool Test::HasNonfatalFailure() { return internal::current_nonfatal(); }
bool Test::IsSkipped() { return internal::current_skipped(); }
void Test::RecordProperty(const std::string& key, const std::string& value) {
  std::cout << "[ PROPERTY ] " << key << " = " << value << "\n";
}
void Test::RecordProperty(const std::string& key, long long value) {
  RecordProperty(key, std::to_string(value));
}

Environment* AddGlobalTestEnvironment(Environment* env) {
  internal::AddEnvironment(env);
  return env;
}

std::string TempDir() {
  std::string dir = internal::current_temp_dir();
  if (dir.empty())
    dir = platform::get_env_bytes("TEST_TMPDIR").value_or(platform::system_temp_dir());
  const char separator = platform::kIsWindows ? '\\' : '/';
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += separator;
  return dir;
}

std::string SrcDir() { return platform::get_env_bytes("TEST_SRCDIR").value_or("."); }

void ScopedTrace::Push(const char* file, int line, const std::string& message) {
  internal::PushTrace(file, line, message);
}
ScopedTrace::~ScopedTrace() { internal::PopTrace(); }

}  // namespace testing
