// The GoogleTest front end of the primer runner: <gtest/gtest.h> as suites
// written for GoogleTest include it, so that they build and run unchanged on
// the runner (threads or a process per test, its reports and time limits).
//
// Written from GoogleTest's documented behaviour. Tests register as
// GoogleTest's do (TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P) and become
// runner tests named "Suite.Name" at RUN_ALL_TESTS. Every EXPECT_ and ASSERT_
// check records its failure on the running test and never throws: a fatal
// check returns from the function it is in, as under -fno-exceptions.
//
// The header is C++17, so that a suite built as C++17 can include it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gtest/gtest-printers.h"
#include "gtest/internal/primer-assertions.h"

namespace testing {

// Gathers tests as TestSpec records during static initialisation and gives suites the macros that
// check values inside them. A TEST-like macro defines a class derived from Test, and a static
// initialiser passes RegisterTest a factory for it, so listing a test does not construct one.
// Parameterised suites go through DeferredTests and add their specs when RUN_ALL_TESTS expands
// them. Most check macros reduce to an AssertionResult and a choice of fatal or non-fatal
// reporting. TestInfo, TestSuite and UnitTest let a program look at the outcome. The companion
// headers come last because they build on the types declared here.
class Test;
class TestInfo;

namespace internal {
// One test as a TEST-like macro registers it: where it is, what makes its
// fixture, and the suite's set-up and tear-down.
using SuiteHook = void (*)();
// Filled in by the registration templates and ParamSuite::Expand, then moved into RegisterTest. A
// field left at its default means that the test has no such property.
struct TestSpec {
  std::string suite;
  std::string name;
  std::string type_param;   // typed tests: the type's name
  std::string value_param;  // parameterised tests: the printed parameter
  // Kept as a pointer, not a copy, so it has to point at text that lives as long as the test list,
  // as __FILE__ does.
  const char* file = "";
  int line = 0;
  SuiteHook set_up_suite = nullptr;
  SuiteHook tear_down_suite = nullptr;
  // The macros' factories return a new object on each call, and the raw pointer leaves its
  // deletion to the caller. A plain function pointer would not do, because the parameterised
  // factory captures its value and a dynamic one the user's callable.
  std::function<Test*()> factory;
};
// Adds a test to the program's list. Called at static initialisation and,
// for parameterised tests, when RUN_ALL_TESTS expands them.
void RegisterTest(TestSpec spec);

// A source of tests that RUN_ALL_TESTS expands once into registrations:
// parameterised suites, which know their instantiations only then.
class DeferredTests {
 public:
  virtual ~DeferredTests() = default;
  virtual void Expand() = 0;
};
// Keeps to a pointer, so the source has to stay valid until Expand has been called;
// ParamSuite::Instance passes a heap object that it does not delete.
void RegisterDeferred(DeferredTests* source);

// A suite's set-up and tear-down.
struct SuiteHooks {
  // Null means no hook. The hooks that PickHook chooses are real functions, since Test supplies
  // empty ones for a fixture that defines none.
  SuiteHook set_up = nullptr;
  SuiteHook tear_down = nullptr;
};
// SetUpTestSuite, or the older SetUpTestCase when only that one is defined.
inline SuiteHook PickHook(SuiteHook suite, SuiteHook legacy, SuiteHook base) {
  // A fixture without its own SetUpTestSuite inherits Test's, so its address equals base and the
  // legacy function is taken. If that one is inherited too, the result is Test's empty
  // SetUpTestCase. When a fixture defines both, the newer one wins.
  return suite != base ? suite : legacy;
}

// Registers a TEST or TEST_F at static initialisation.
template <typename TestClass, typename Fixture>
bool RegisterSimpleTest(const char* suite, const char* name, const char* file, int line);

}  // namespace internal

// The base of every test's fixture. A test object is made for each test,
// SetUp runs, then the body unless SetUp failed fatally or skipped, then
// TearDown, whatever happened.
class Test {
 public:
  // Virtual so that deleting a test through the Test* its factory returned also runs the fixture's
  // destructor.
  virtual ~Test();

  // These four are static, so a fixture replaces them by hiding, not overriding: it declares its
  // own under the same name and PickHook sees a different address. They must stay here, because
  // the hook macro takes the address of all four names in whatever fixture it is given.
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  static void SetUpTestCase() {}
  static void TearDownTestCase() {}

  // About the running test.
  static bool HasFatalFailure();
  static bool HasNonfatalFailure();
  static bool HasFailure() { return HasFatalFailure() || HasNonfatalFailure(); }
  static bool IsSkipped();
  static void RecordProperty(const std::string& key, const std::string& value);
  static void RecordProperty(const std::string& key, long long value);

  // Runs the test's fixture and body; the front end calls it.
  void Run();

 protected:
  Test();
  virtual void SetUp();
  virtual void TearDown();

 private:
  // The macros' classes override this with the user's body. Being private does not prevent that;
  // it keeps other code from calling the body without the set-up that Run puts around it.
  virtual void TestBody() = 0;
  // Catches a SetUp declared with the wrong spelling.
  struct Setup_should_be_spelled_SetUp {};
  // A fixture that declares void Setup() would override this function with a different return
  // type, which the compiler rejects.
  virtual Setup_should_be_spelled_SetUp* Setup() { return nullptr; }
};

// Set up once before the first test that runs in the process, torn down
// after the last; registered with AddGlobalTestEnvironment.
class Environment {
 public:
  virtual ~Environment() = default;
  // Both functions default to doing nothing, so an environment may define just the half it needs.
  virtual void SetUp() {}
  virtual void TearDown() {}

 private:
  struct Setup_should_be_spelled_SetUp {};
  // Same guard as in Test: a mistyped void Setup() fails to compile instead of silently not being
  // called.
  virtual Setup_should_be_spelled_SetUp* Setup() { return nullptr; }
};

// Takes ownership of `env`; returns it.
Environment* AddGlobalTestEnvironment(Environment* env);

// The three flags start out false, so Passed() also answers true for a test that has not run yet.
// With skipped_ alone set, Passed() and Failed() both answer false.
class TestResult {
 public:
  bool Passed() const { return !Failed() && !Skipped(); }
  bool Failed() const { return failed_; }
  bool Skipped() const { return skipped_; }
  bool HasFatalFailure() const { return fatal_; }
  bool HasNonfatalFailure() const { return failed_ && !fatal_; }

 private:
  friend class TestInfo;
  friend struct TestInfoAccess;
  bool failed_ = false;
  bool fatal_ = false;
  bool skipped_ = false;
};

// One registered test as the reflection API shows it.
class TestInfo {
 public:
  // The text belongs to this object and is valid no longer than it. test_case_name gives the same
  // string under GoogleTest's older term.
  const char* test_suite_name() const { return suite_.c_str(); }
  const char* test_case_name() const { return suite_.c_str(); }
  const char* name() const { return name_.c_str(); }
  // Null tells the caller that the test is not typed; the stored form of that is an empty string.
  // value_param follows the same rule for tests without a parameter.
  const char* type_param() const { return type_param_.empty() ? nullptr : type_param_.c_str(); }
  const char* value_param() const { return value_param_.empty() ? nullptr : value_param_.c_str(); }
  const char* file() const { return file_; }
  int line() const { return line_; }
  bool should_run() const { return should_run_; }
  // Points at the member itself, so a caller that keeps the pointer sees later changes to the
  // result.
  const TestResult* result() const { return &result_; }

 private:
  // The class has no setters; code that fills these fields goes through this friend.
  friend struct TestInfoAccess;
  std::string suite_;
  std::string name_;
  std::string type_param_;
  std::string value_param_;
  const char* file_ = "";
  int line_ = 0;
  bool should_run_ = true;
  TestResult result_;
};

// Groups the tests of one suite. It holds plain pointers and deletes nothing, so the TestInfo
// objects have to outlive it.
class TestSuite {
 public:
  const char* name() const { return name_.c_str(); }
  int total_test_count() const { return static_cast<int>(tests_.size()); }
  const TestInfo* GetTestInfo(int i) const {
    // With 3 tests, 0 to 2 are valid and -1 or 3 answer null. The sign is tested before the cast,
    // which would turn -1 into a huge index.
    return i >= 0 && i < total_test_count() ? tests_[static_cast<std::size_t>(i)] : nullptr;
  }
  bool Passed() const;
  bool Failed() const { return !Passed(); }

 private:
  friend struct TestInfoAccess;
  std::string name_;
  std::vector<const TestInfo*> tests_;
};
using TestCase = TestSuite;

// The result of one check, for event listeners.
class TestPartResult {
 public:
  // kSkip stands apart from the rest: passed() and failed() both answer false for it.
  enum Type { kSuccess, kNonFatalFailure, kFatalFailure, kSkip };
  // A null file becomes an empty string, since std::string must not be built from a null pointer.
  // Both texts are owned copies, so a listener may copy the result and keep it after the event.
  TestPartResult(Type type, const char* file, int line, std::string message)
      : type_(type), file_(file ? file : ""), line_(line), message_(std::move(message)) {}
  Type type() const { return type_; }
  const char* file_name() const { return file_.c_str(); }
  int line_number() const { return line_; }
  const char* summary() const { return message_.c_str(); }
  const char* message() const { return message_.c_str(); }
  bool passed() const { return type_ == kSuccess; }
  bool failed() const { return type_ == kNonFatalFailure || type_ == kFatalFailure; }
  bool skipped() const { return type_ == kSkip; }
  bool fatally_failed() const { return type_ == kFatalFailure; }
  bool nonfatally_failed() const { return type_ == kNonFatalFailure; }

 private:
  Type type_;
  std::string file_;
  int line_;
  std::string message_;
};

class UnitTest;

// What a listener is told. Tests run on the runner's threads or in processes
// of their own, so the per-test events reach the listeners of the process
// that runs the test, on that test's thread.
class TestEventListener {
 public:
  // Virtual so that a listener handed over to TestEventListeners can be deleted through this base
  // type.
  virtual ~TestEventListener() = default;
  // The empty bodies here and below let a listener override just the events it wants.
  virtual void OnTestProgramStart(const UnitTest&) {}
  virtual void OnTestIterationStart(const UnitTest&, int) {}
  virtual void OnEnvironmentsSetUpStart(const UnitTest&) {}
  virtual void OnEnvironmentsSetUpEnd(const UnitTest&) {}
  virtual void OnTestSuiteStart(const TestSuite&) {}
  // TestCase is an alias of TestSuite, so this event and OnTestSuiteStart take the same type and
  // differ in name alone.
  virtual void OnTestCaseStart(const TestCase&) {}
  virtual void OnTestStart(const TestInfo&) {}
  virtual void OnTestDisabled(const TestInfo&) {}
  virtual void OnTestPartResult(const TestPartResult&) {}
  virtual void OnTestEnd(const TestInfo&) {}
  virtual void OnTestSuiteEnd(const TestSuite&) {}
  virtual void OnTestCaseEnd(const TestCase&) {}
  virtual void OnEnvironmentsTearDownStart(const UnitTest&) {}
  virtual void OnEnvironmentsTearDownEnd(const UnitTest&) {}
  virtual void OnTestIterationEnd(const UnitTest&, int) {}
  virtual void OnTestProgramEnd(const UnitTest&) {}
};
// Adds nothing, since the base already has empty bodies; listeners written against GoogleTest's
// name for it find their base class here.
class EmptyTestEventListener : public TestEventListener {};

class TestEventListeners {
 public:
  TestEventListeners();
  ~TestEventListeners();
  // The list owns its listeners through raw pointers, so a copy would claim the same objects a
  // second time.
  TestEventListeners(const TestEventListeners&) = delete;
  TestEventListeners& operator=(const TestEventListeners&) = delete;
  // Takes ownership of `listener`.
  void Append(TestEventListener* listener);
  // Gives ownership of `listener` back; null when it is not in the list.
  TestEventListener* Release(TestEventListener* listener);
  // The runner writes the console report; this stands for GoogleTest's own
  // printer, which listens to nothing.
  TestEventListener* default_result_printer() const { return default_printer_; }
  // Code that passes this null to Release and deletes the answer still works, because null is not
  // in the list and deleting a null pointer does nothing.
  TestEventListener* default_xml_generator() const { return nullptr; }
  // Every listener, for the front end to tell.
  const std::vector<TestEventListener*>& all() const { return listeners_; }

 private:
  // Owned from Append until Release, although the element type does not show it.
  std::vector<TestEventListener*> listeners_;
  TestEventListener* default_printer_;
};

// The program's tests, as GoogleTest's reflection API shows them.
class UnitTest {
 public:
  // The constructor is private, so outside code reaches the object through this function.
  static UnitTest* GetInstance();
  const TestInfo* current_test_info() const;
  const TestSuite* current_test_suite() const;
  int random_seed() const;
  int total_test_suite_count() const;
  const TestSuite* GetTestSuite(int i) const;
  const TestCase* GetTestCase(int i) const { return GetTestSuite(i); }
  int total_test_count() const;
  int test_to_run_count() const;
  int successful_test_count() const;
  int failed_test_count() const;
  int skipped_test_count() const;
  bool Passed() const;
  bool Failed() const { return !Passed(); }
  TestEventListeners& listeners();
  const char* original_working_dir() const;

 private:
  UnitTest() = default;
};

// Reads and removes GoogleTest's flags (--gtest_*) from the command line;
// what remains goes to the runner's own command line.
void InitGoogleTest(int* argc, char** argv);
void InitGoogleTest(int* argc, wchar_t** argv);
void InitGoogleTest();

// A directory of the running test's own, ending in a separator: made when
// first asked for and removed with everything in it when the test ends.
// Outside a test, the system's temporary directory.
std::string TempDir();
// The folder of the running executable's sources, as GoogleTest gives it.
std::string SrcDir();

// A trace that each failure inside its scope shows.
class ScopedTrace {
 public:
  // Takes whatever can be streamed into a Message, such as an int. The text is made here, so later
  // changes to the object do not show in the trace.
  template <typename T>
  ScopedTrace(const char* file, int line, const T& message) {
    Message m;
    m << message;
    Push(file, line, m.GetString());
  }
  // Kept apart from the template so that a null pointer shows as "(null)" instead of reaching
  // std::string, which must not be built from null.
  ScopedTrace(const char* file, int line, const char* message) {
    Push(file, line, message ? message : "(null)");
  }
  ScopedTrace(const char* file, int line, const std::string& message) { Push(file, line, message); }
  // Runs when the enclosing block ends, so nested traces end in the reverse of the order in which
  // they began.
  ~ScopedTrace();
  // A copy would run the destructor a second time for a single Push.
  ScopedTrace(const ScopedTrace&) = delete;
  ScopedTrace& operator=(const ScopedTrace&) = delete;

 private:
  void Push(const char* file, int line, const std::string& message);
};

// GoogleTest's flags, for code that reads or sets them.
struct Flags;
namespace internal {
int RunAllTests();
// Flags go by name and as text, so GTEST_FLAG_SET needs a value that converts to std::string, and
// GTEST_FLAG_GET answers a string whatever the flag means.
void SetFlag(const char* name, const std::string& value);
std::string GetFlag(const char* name);

// Builds no test object: it stores a factory and returns true, so that the call can initialise the
// static member primer_registered_ of the test's class.
template <typename TestClass, typename Fixture>
bool RegisterSimpleTest(const char* suite, const char* name, const char* file, int line) {
  TestSpec spec;
  spec.suite = suite;
  spec.name = name;
  spec.file = file;
  spec.line = line;
  // Goes through the test class, which derives from the fixture, because a fixture may declare its
  // hooks protected.
  const SuiteHooks hooks = TestClass::primer_hooks_();
  spec.set_up_suite = hooks.set_up;
  spec.tear_down_suite = hooks.tear_down;
  // A fresh object per call means that no member of the fixture carries a value over from one test
  // to the next.
  spec.factory = [] { return static_cast<Test*>(new TestClass); };
  RegisterTest(std::move(spec));
  return true;
}

// Register a test at run time (testing::RegisterTest).
template <typename Fixture, typename Factory>
void RegisterDynamicTest(const char* suite, const char* name, const char* type_param,
                         const char* value_param, const char* file, int line, Factory factory) {
  TestSpec spec;
  spec.suite = suite;
  spec.name = name;
  // Null stands for no parameter text. The checks are needed because assigning a null char pointer
  // to a std::string is undefined.
  if (type_param) spec.type_param = type_param;
  if (value_param) spec.value_param = value_param;
  spec.file = file;
  spec.line = line;
  // These names are used from outside the fixture, so its hooks must be public here, unlike in the
  // macros, which name them from a derived class.
  spec.set_up_suite =
      PickHook(&Fixture::SetUpTestSuite, &Fixture::SetUpTestCase, &Test::SetUpTestSuite);
  spec.tear_down_suite =
      PickHook(&Fixture::TearDownTestSuite, &Fixture::TearDownTestCase, &Test::TearDownTestSuite);
  // The trailing return type converts the factory's fixture pointer to Test*. The factory is
  // copied into the lambda and must be copyable, since std::function requires that of its target.
  spec.factory = [factory]() -> Test* { return factory(); };
  RegisterTest(std::move(spec));
}
}  // namespace internal

// testing::RegisterTest: a test registered by a call rather than a macro.
template <typename Fixture, typename Factory>
TestInfo* RegisterTest(const char* test_suite_name, const char* test_name, const char* type_param,
                       const char* value_param, const char* file, int line, Factory factory) {
  internal::RegisterDynamicTest<Fixture>(test_suite_name, test_name, type_param, value_param, file,
                                         line, std::move(factory));
  return nullptr;
}

// GoogleTest spells these for tuple-typed parameters.
using std::get;
using std::make_tuple;
using std::tuple;
using std::tuple_element;
using std::tuple_size;

}  // namespace testing

// The flags as GoogleTest's code and users' mains name them.
#define GTEST_FLAG_GET(name) ::testing::internal::GetFlag(#name)
#define GTEST_FLAG_SET(name, value) ::testing::internal::SetFlag(#name, (value))

inline int RUN_ALL_TESTS() { return ::testing::internal::RunAllTests(); }

// --- Registration ---------------------------------------------------------

// Inside each test's class, where the fixture's protected set-up functions
// may be named.
#define PRIMER_GTEST_HOOKS_(parent)                                                          \
 public:                                                                                     \
  static ::testing::internal::SuiteHooks primer_hooks_() {                                   \
    return ::testing::internal::SuiteHooks{                                                  \
        ::testing::internal::PickHook(&parent::SetUpTestSuite, &parent::SetUpTestCase,       \
                                      &::testing::Test::SetUpTestSuite),                     \
        ::testing::internal::PickHook(&parent::TearDownTestSuite, &parent::TearDownTestCase, \
                                      &::testing::Test::TearDownTestSuite)};                 \
  }

// TEST(Foo, Bar) gives the class Foo_Bar_Test. Underscores in the parts can make two tests
// collide: suite A_B with name C and suite A with name B_C both give A_B_C_Test.
#define PRIMER_GTEST_CLASS_(suite, name) suite##_##name##_Test

// Defines the class, registers it, and ends in the head of TestBody, so that the braces the user
// writes become the body. An empty string literal has size 1, its terminator, hence the tests for
// more than 1. PRIMER_GTEST_HOOKS_ opens a public section, which leaves the constructor after it
// reachable for the factory in RegisterSimpleTest.
#define PRIMER_GTEST_TEST_(suite, name, parent)                                               \
  static_assert(sizeof(#suite) > 1, "test suite name must not be empty");                     \
  static_assert(sizeof(#name) > 1, "test name must not be empty");                            \
  class PRIMER_GTEST_CLASS_(suite, name) : public parent {                                    \
    PRIMER_GTEST_HOOKS_(parent)                                                               \
    PRIMER_GTEST_CLASS_(suite, name)() = default;                                             \
    PRIMER_GTEST_CLASS_(suite, name)(const PRIMER_GTEST_CLASS_(suite, name) &) = delete;      \
    PRIMER_GTEST_CLASS_(suite, name) & operator=(const PRIMER_GTEST_CLASS_(suite,             \
                                                                           name) &) = delete; \
                                                                                              \
   private:                                                                                   \
    void TestBody() override;                                                                 \
    static const bool primer_registered_;                                                     \
  };                                                                                          \
  const bool PRIMER_GTEST_CLASS_(suite, name)::primer_registered_ =                           \
      ::testing::internal::RegisterSimpleTest<PRIMER_GTEST_CLASS_(suite, name), parent>(      \
          #suite, #name, __FILE__, __LINE__);                                                 \
  void PRIMER_GTEST_CLASS_(suite, name)::TestBody()

// A plain test derives straight from Test, so its suite hooks are Test's empty ones.
#define GTEST_TEST(suite, name) PRIMER_GTEST_TEST_(suite, name, ::testing::Test)
#if !GTEST_DONT_DEFINE_TEST
// A program with a TEST macro of its own can switch this short name off and use GTEST_TEST. An
// undefined switch counts as 0 in the condition, so the short name is there by default; the other
// guarded names below work alike.
#define TEST(suite, name) GTEST_TEST(suite, name)
#endif
// The fixture serves as both suite name and parent class, so TEST_F(Foo, Bar) runs as Foo.Bar on
// an object derived from Foo.
#define GTEST_TEST_F(fixture, name) PRIMER_GTEST_TEST_(fixture, name, fixture)
#if !GTEST_DONT_DEFINE_TEST_F
#define TEST_F(fixture, name) GTEST_TEST_F(fixture, name)
#endif

// --- Checks -------------------------------------------------------------------

#define GTEST_SUCCEED()                                                                        \
  ::testing::internal::Recorder(::testing::internal::ResultKind::kSuccess, __FILE__, __LINE__, \
                                "Succeeded") = ::testing::Message()
#define SUCCEED() GTEST_SUCCEED()
// Fatal, so it leaves the enclosing function, while ADD_FAILURE records the failure and goes on.
#define GTEST_FAIL() PRIMER_GTEST_FATAL_("Failed")
#if !GTEST_DONT_DEFINE_FAIL
#define FAIL() GTEST_FAIL()
#endif
#define ADD_FAILURE() PRIMER_GTEST_NONFATAL_("Failed")
// Text streamed after the macro joins the Message first, because << binds tighter than =, and the
// Recorder then receives the finished message. The return makes this fit for functions that return
// void, as TestBody does.
#define GTEST_FAIL_AT(file, line)                                                                  \
  return ::testing::internal::Recorder(::testing::internal::ResultKind::kFatalFailure, file, line, \
                                       "Failed") = ::testing::Message()
// Has no return, unlike GTEST_FAIL_AT, so the function carries on and may have a result type.
#define ADD_FAILURE_AT(file, line)                                                             \
  ::testing::internal::Recorder(::testing::internal::ResultKind::kNonFatalFailure, file, line, \
                                "Failed") = ::testing::Message()
// Returns from the enclosing function alone. When a helper skips, its caller goes on running and
// has to look at IsSkipped itself.
#define GTEST_SKIP()                                                                               \
  return ::testing::internal::Recorder(::testing::internal::ResultKind::kSkip, __FILE__, __LINE__, \
                                       "Skipped") = ::testing::Message()

// The two flags are the value the condition has when the check fails, false, and the value wanted,
// true.
#define EXPECT_TRUE(condition) \
  PRIMER_GTEST_BOOL_(condition, #condition, false, true, PRIMER_GTEST_NONFATAL_)
// Tests the negation but passes the text as written, with the two flags swapped, so that the
// message speaks of the user's own condition. The parentheses matter: for a == b the test is !(a
// == b), where !a == b would compare something else.
#define EXPECT_FALSE(condition) \
  PRIMER_GTEST_BOOL_(!(condition), #condition, true, false, PRIMER_GTEST_NONFATAL_)
#define GTEST_ASSERT_TRUE(condition) \
  PRIMER_GTEST_BOOL_(condition, #condition, false, true, PRIMER_GTEST_FATAL_)
#define GTEST_ASSERT_FALSE(condition) \
  PRIMER_GTEST_BOOL_(!(condition), #condition, true, false, PRIMER_GTEST_FATAL_)
#if !GTEST_DONT_DEFINE_ASSERT_TRUE
#define ASSERT_TRUE(condition) GTEST_ASSERT_TRUE(condition)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_FALSE
#define ASSERT_FALSE(condition) GTEST_ASSERT_FALSE(condition)
#endif

// The formatter gets the source texts first and then the values, and answers an AssertionResult. A
// value appears once as an expression in that call, its other use being text that is not
// evaluated, so an argument such as i++ is not repeated there.
#define EXPECT_PRED_FORMAT1(pred_format, v1) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, v1), PRIMER_GTEST_NONFATAL_)
// The comparison macros take this route: EXPECT_EQ(a, 3) calls CmpHelperEQ("a", "3", a, 3).
#define EXPECT_PRED_FORMAT2(pred_format, v1, v2) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, v1, v2), PRIMER_GTEST_NONFATAL_)
#define EXPECT_PRED_FORMAT3(pred_format, v1, v2, v3) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, v1, v2, v3), PRIMER_GTEST_NONFATAL_)
#define EXPECT_PRED_FORMAT4(pred_format, v1, v2, v3, v4) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, #v4, v1, v2, v3, v4), PRIMER_GTEST_NONFATAL_)
#define EXPECT_PRED_FORMAT5(pred_format, v1, v2, v3, v4, v5)                    \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5), \
                      PRIMER_GTEST_NONFATAL_)
// The ASSERT_ forms make the same calls as the EXPECT_ forms above and differ in the reporting
// macro, here the fatal one.
#define ASSERT_PRED_FORMAT1(pred_format, v1) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, v1), PRIMER_GTEST_FATAL_)
#define ASSERT_PRED_FORMAT2(pred_format, v1, v2) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, v1, v2), PRIMER_GTEST_FATAL_)
#define ASSERT_PRED_FORMAT3(pred_format, v1, v2, v3) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, v1, v2, v3), PRIMER_GTEST_FATAL_)
#define ASSERT_PRED_FORMAT4(pred_format, v1, v2, v3, v4) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, #v4, v1, v2, v3, v4), PRIMER_GTEST_FATAL_)
#define ASSERT_PRED_FORMAT5(pred_format, v1, v2, v3, v4, v5) \
  PRIMER_GTEST_CHECK_(pred_format(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5), PRIMER_GTEST_FATAL_)

namespace testing {
namespace internal {
// Calls pred and, when it answers false, builds the message from the same references, so the
// arguments are not evaluated again for printing. texts has to hold at least one entry per
// argument.
template <typename Pred, typename... Args>
AssertionResult PredicateCheck(const char* pred_text, const char* const* texts, Pred&& pred,
                               const Args&... args) {
  // Leaves before any text is built, so a check that holds does not pay for printing its
  // arguments.
  if (pred(args...)) return AssertionSuccess();
  std::string text = PredicateFailureHead(pred_text);
  // The comma fold goes left to right, so texts[0] pairs with the first argument, texts[1] with
  // the second, and i ends at the argument count.
  std::size_t i = 0;
  (AddPredicateArgument(text, texts[i++], args), ...);
  return AssertionFailure() << text;
}
}  // namespace internal
}  // namespace testing

// The lambda gives the static array of texts a scope of its own and lets the whole check stand as
// one expression inside PRIMER_GTEST_CHECK_.
#define PRIMER_GTEST_PRED_(on_failure, pred, ...)                                            \
  PRIMER_GTEST_CHECK_(                                                                       \
      [&] {                                                                                  \
        static const char* const primer_texts_[] = {PRIMER_GTEST_STRINGS_(__VA_ARGS__)};     \
        return ::testing::internal::PredicateCheck(#pred, primer_texts_, pred, __VA_ARGS__); \
      }(),                                                                                   \
      on_failure)
// There is one macro per argument count, because # works on a named parameter; applied to
// __VA_ARGS__ it would give one single string for the whole list.
#define PRIMER_GTEST_STR1_(a) #a
#define PRIMER_GTEST_STR2_(a, b) #a, #b
#define PRIMER_GTEST_STR3_(a, b, c) #a, #b, #c
#define PRIMER_GTEST_STR4_(a, b, c, d) #a, #b, #c, #d
#define PRIMER_GTEST_STR5_(a, b, c, d, e) #a, #b, #c, #d, #e
// Answers its sixth argument. The values come first and push the STR macros to the right: with two
// values the sixth is PRIMER_GTEST_STR2_, with five it is PRIMER_GTEST_STR5_.
#define PRIMER_GTEST_PICK_(_1, _2, _3, _4, _5, name, ...) name
// Works for one to five values. They are macro-expanded on the way here, so with LIMIT defined as
// 10 the text shows 10.
#define PRIMER_GTEST_STRINGS_(...)                                                            \
  PRIMER_GTEST_PICK_(__VA_ARGS__, PRIMER_GTEST_STR5_, PRIMER_GTEST_STR4_, PRIMER_GTEST_STR3_, \
                     PRIMER_GTEST_STR2_, PRIMER_GTEST_STR1_)                                  \
  (__VA_ARGS__)
// The type of pred is deduced, so an overloaded function has to be cast to one signature first,
// and a function template needs its template arguments spelled out.
#define EXPECT_PRED1(pred, v1) PRIMER_GTEST_PRED_(PRIMER_GTEST_NONFATAL_, pred, v1)
#define EXPECT_PRED2(pred, v1, v2) PRIMER_GTEST_PRED_(PRIMER_GTEST_NONFATAL_, pred, v1, v2)
#define EXPECT_PRED3(pred, v1, v2, v3) PRIMER_GTEST_PRED_(PRIMER_GTEST_NONFATAL_, pred, v1, v2, v3)
#define EXPECT_PRED4(pred, v1, v2, v3, v4) \
  PRIMER_GTEST_PRED_(PRIMER_GTEST_NONFATAL_, pred, v1, v2, v3, v4)
#define EXPECT_PRED5(pred, v1, v2, v3, v4, v5) \
  PRIMER_GTEST_PRED_(PRIMER_GTEST_NONFATAL_, pred, v1, v2, v3, v4, v5)
#define ASSERT_PRED1(pred, v1) PRIMER_GTEST_PRED_(PRIMER_GTEST_FATAL_, pred, v1)
#define ASSERT_PRED2(pred, v1, v2) PRIMER_GTEST_PRED_(PRIMER_GTEST_FATAL_, pred, v1, v2)
#define ASSERT_PRED3(pred, v1, v2, v3) PRIMER_GTEST_PRED_(PRIMER_GTEST_FATAL_, pred, v1, v2, v3)
#define ASSERT_PRED4(pred, v1, v2, v3, v4) \
  PRIMER_GTEST_PRED_(PRIMER_GTEST_FATAL_, pred, v1, v2, v3, v4)
#define ASSERT_PRED5(pred, v1, v2, v3, v4, v5) \
  PRIMER_GTEST_PRED_(PRIMER_GTEST_FATAL_, pred, v1, v2, v3, v4, v5)

#define EXPECT_EQ(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperEQ, val1, val2)
#define EXPECT_NE(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperNE, val1, val2)
#define EXPECT_LT(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperLT, val1, val2)
#define EXPECT_LE(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperLE, val1, val2)
#define EXPECT_GT(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperGT, val1, val2)
#define EXPECT_GE(val1, val2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperGE, val1, val2)
#define GTEST_ASSERT_EQ(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperEQ, val1, val2)
#define GTEST_ASSERT_NE(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperNE, val1, val2)
#define GTEST_ASSERT_LT(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperLT, val1, val2)
#define GTEST_ASSERT_LE(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperLE, val1, val2)
#define GTEST_ASSERT_GT(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperGT, val1, val2)
#define GTEST_ASSERT_GE(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperGE, val1, val2)
#if !GTEST_DONT_DEFINE_ASSERT_EQ
#define ASSERT_EQ(val1, val2) GTEST_ASSERT_EQ(val1, val2)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_NE
#define ASSERT_NE(val1, val2) GTEST_ASSERT_NE(val1, val2)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_LT
#define ASSERT_LT(val1, val2) GTEST_ASSERT_LT(val1, val2)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_LE
#define ASSERT_LE(val1, val2) GTEST_ASSERT_LE(val1, val2)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_GT
#define ASSERT_GT(val1, val2) GTEST_ASSERT_GT(val1, val2)
#endif
#if !GTEST_DONT_DEFINE_ASSERT_GE
#define ASSERT_GE(val1, val2) GTEST_ASSERT_GE(val1, val2)
#endif

// The STR family is for C strings and compares their characters; the CASE forms ignore letter
// case. Values of type std::string go through EXPECT_EQ.
#define EXPECT_STREQ(s1, s2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperSTREQ, s1, s2)
#define EXPECT_STRNE(s1, s2) EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperSTRNE, s1, s2)
#define EXPECT_STRCASEEQ(s1, s2) \
  EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperSTRCASEEQ, s1, s2)
#define EXPECT_STRCASENE(s1, s2) \
  EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperSTRCASENE, s1, s2)
#define ASSERT_STREQ(s1, s2) ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperSTREQ, s1, s2)
#define ASSERT_STRNE(s1, s2) ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperSTRNE, s1, s2)
#define ASSERT_STRCASEEQ(s1, s2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperSTRCASEEQ, s1, s2)
#define ASSERT_STRCASENE(s1, s2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperSTRCASENE, s1, s2)

// The template argument is spelled out, so the comparison is made in float even when an operand
// such as 0.1 is a double.
#define EXPECT_FLOAT_EQ(val1, val2) \
  EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperFloatingPointEQ<float>, val1, val2)
#define EXPECT_DOUBLE_EQ(val1, val2) \
  EXPECT_PRED_FORMAT2(::testing::internal::CmpHelperFloatingPointEQ<double>, val1, val2)
#define ASSERT_FLOAT_EQ(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperFloatingPointEQ<float>, val1, val2)
#define ASSERT_DOUBLE_EQ(val1, val2) \
  ASSERT_PRED_FORMAT2(::testing::internal::CmpHelperFloatingPointEQ<double>, val1, val2)
// The tolerance goes to the formatter as a third value, with its own source text, so it takes the
// three-argument form.
#define EXPECT_NEAR(val1, val2, abs_error) \
  EXPECT_PRED_FORMAT3(::testing::internal::DoubleNearPredFormat, val1, val2, abs_error)
#define ASSERT_NEAR(val1, val2, abs_error) \
  ASSERT_PRED_FORMAT3(::testing::internal::DoubleNearPredFormat, val1, val2, abs_error)

// The statement's own fatal failures, seen from outside it.
#define PRIMER_GTEST_NO_FATAL_(statement, on_failure)                                    \
  PRIMER_GTEST_CHECK_(                                                                   \
      [&] {                                                                              \
        const int primer_before_ = ::testing::internal::FatalFailureCountNow();          \
        [&] { statement; }();                                                            \
        return ::testing::AssertionResult(::testing::internal::FatalFailureCountNow() == \
                                          primer_before_)                                \
               << "Expected: " #statement                                                \
                  " doesn't generate new fatal failures in the current thread.\n"        \
                  "  Actual: it does.";                                                  \
      }(),                                                                               \
      on_failure)
// Compares the count of fatal failures before and after the statement: 2 before and 3 after fails
// the check. The statement runs in an inner lambda, so a fatal check written directly in it
// returns from that lambda and the comparison still takes place.
#define EXPECT_NO_FATAL_FAILURE(statement) PRIMER_GTEST_NO_FATAL_(statement, PRIMER_GTEST_NONFATAL_)
#define ASSERT_NO_FATAL_FAILURE(statement) PRIMER_GTEST_NO_FATAL_(statement, PRIMER_GTEST_FATAL_)

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
// Exception checks; only where the suite is built with exceptions.
#define PRIMER_GTEST_THROW_(statement, expected, on_failure)                          \
  PRIMER_GTEST_CHECK_(                                                                \
      [&]() -> ::testing::AssertionResult {                                           \
        try {                                                                         \
          statement;                                                                  \
        } catch (const expected&) {                                                   \
          return ::testing::AssertionSuccess();                                       \
        } catch (...) {                                                               \
          return ::testing::AssertionFailure()                                        \
                 << "Expected: " #statement " throws an exception of type " #expected \
                    ".\n  Actual: it throws a different type.";                       \
        }                                                                             \
        return ::testing::AssertionFailure()                                          \
               << "Expected: " #statement " throws an exception of type " #expected   \
                  ".\n  Actual: it throws nothing.";                                  \
      }(),                                                                            \
      on_failure)
// Reaching the code after the try block means that nothing was thrown. The lambda returns an
// AssertionResult, so the statement cannot hold a bare return or a fatal check, whose return has
// no value; a call to a function that contains one is fine.
#define PRIMER_GTEST_ANY_THROW_(statement, on_failure)                                    \
  PRIMER_GTEST_CHECK_(                                                                    \
      [&]() -> ::testing::AssertionResult {                                               \
        try {                                                                             \
          statement;                                                                      \
        } catch (...) {                                                                   \
          return ::testing::AssertionSuccess();                                           \
        }                                                                                 \
        return ::testing::AssertionFailure()                                              \
               << "Expected: " #statement " throws an exception.\n  Actual: it doesn't."; \
      }(),                                                                                \
      on_failure)
// Success lies after the try block here, the reverse of the form above. The exception stops inside
// the lambda, so a test goes on after a failed EXPECT_NO_THROW.
#define PRIMER_GTEST_NO_THROW_(statement, on_failure)                                           \
  PRIMER_GTEST_CHECK_(                                                                          \
      [&]() -> ::testing::AssertionResult {                                                     \
        try {                                                                                   \
          statement;                                                                            \
        } catch (...) {                                                                         \
          return ::testing::AssertionFailure() << "Expected: " #statement                       \
                                                  " doesn't throw an exception.\n  Actual: it " \
                                                  "throws.";                                    \
        }                                                                                       \
        return ::testing::AssertionSuccess();                                                   \
      }(),                                                                                      \
      on_failure)
// The handler takes const expected&, so a derived class passes too: a thrown std::runtime_error
// satisfies std::exception. A type with a comma in its template arguments needs an alias, or the
// macro would see three arguments.
#define EXPECT_THROW(statement, expected) \
  PRIMER_GTEST_THROW_(statement, expected, PRIMER_GTEST_NONFATAL_)
#define ASSERT_THROW(statement, expected) \
  PRIMER_GTEST_THROW_(statement, expected, PRIMER_GTEST_FATAL_)
#define EXPECT_ANY_THROW(statement) PRIMER_GTEST_ANY_THROW_(statement, PRIMER_GTEST_NONFATAL_)
#define ASSERT_ANY_THROW(statement) PRIMER_GTEST_ANY_THROW_(statement, PRIMER_GTEST_FATAL_)
#define EXPECT_NO_THROW(statement) PRIMER_GTEST_NO_THROW_(statement, PRIMER_GTEST_NONFATAL_)
#define ASSERT_NO_THROW(statement) PRIMER_GTEST_NO_THROW_(statement, PRIMER_GTEST_FATAL_)
#endif

#define PRIMER_GTEST_CONCAT_INNER_(a, b) a##b
#define PRIMER_GTEST_CONCAT_(a, b) PRIMER_GTEST_CONCAT_INNER_(a, b)
// Declares a named object, so the trace lasts to the end of the enclosing block; an unnamed
// temporary would be gone at the semicolon. The line number in the name allows several traces in
// one block, as long as they stand on different lines.
#define SCOPED_TRACE(message)                                                                    \
  const ::testing::ScopedTrace PRIMER_GTEST_CONCAT_(primer_trace_, __LINE__)(__FILE__, __LINE__, \
                                                                             (message))

// Expands to a declaration without effect that takes the caller's semicolon. ParamSuite::Expand
// registers no tests for a suite without instantiations, whether or not this macro names it.
#define GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite) static_assert(true, "")

#include "gtest/gtest-death-test.h"
#include "gtest/gtest-param-test.h"
#include "gtest/gtest-typed-test.h"
#include "gtest/gtest_prod.h"
