// The pieces behind GoogleTest's assertion macros: Message, AssertionResult,
// the comparison helpers and the recorder that a failed check hands its text
// to. A failed check is recorded on the running test and never throws, so
// that suites built with -fno-exceptions work; a fatal one then returns
// from the function it is in, as GoogleTest documents.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "gtest/gtest-printers.h"

namespace testing {

// A text built by streaming values into it, as a failure's message.
class Message {
 public:
  Message() = default;
  Message(const Message& other) : stream_(other.GetString()) {}
  explicit Message(const char* text) : stream_(text) {}

  template <typename T>
  Message& operator<<(const T& value) {
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<std::decay_t<T>, const char*> &&
                  !std::is_same_v<std::decay_t<T>, char*>) {
      if (value == nullptr) {
        stream_ << "(null)";
        return *this;
      }
    }
    stream_ << value;
    return *this;
  }
  Message& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream_ << manipulator;
    return *this;
  }
  Message& operator<<(bool value) { return *this << (value ? "true" : "false"); }
  Message& operator<<(const std::wstring& text);
  Message& operator<<(const wchar_t* text);
  std::string GetString() const { return stream_.str(); }

 private:
  std::ostringstream stream_{std::ios::out | std::ios::ate};
};

inline std::ostream& operator<<(std::ostream& os, const Message& message) {
  return os << message.GetString();
}

// Whether a check held, and the text that says why not.
class AssertionResult {
 public:
  AssertionResult(const AssertionResult& other)
      : success_(other.success_),
        message_(other.message_ ? std::make_unique<std::string>(*other.message_) : nullptr) {}
  AssertionResult& operator=(AssertionResult other) {
    success_ = other.success_;
    message_.swap(other.message_);
    return *this;
  }
  // From anything that converts to bool, explicitly or not.
  template <typename T, typename = std::enable_if_t<!std::is_convertible_v<T, AssertionResult>>>
  explicit AssertionResult(const T& success) : success_(static_cast<bool>(success)) {}

  explicit operator bool() const { return success_; }
  AssertionResult operator!() const {
    AssertionResult negated(!success_);
    if (message_) negated << *message_;
    return negated;
  }
  const char* message() const { return message_ ? message_->c_str() : ""; }
  const char* failure_message() const { return message(); }

  template <typename T>
  AssertionResult& operator<<(const T& value) {
    Message m;
    m << value;
    append(m.GetString());
    return *this;
  }
  AssertionResult& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    Message m;
    m << manipulator;
    append(m.GetString());
    return *this;
  }

 private:
  void append(const std::string& text) {
    if (!message_) message_ = std::make_unique<std::string>();
    *message_ += text;
  }
  bool success_;
  std::unique_ptr<std::string> message_;
};

AssertionResult AssertionSuccess();
AssertionResult AssertionFailure();
AssertionResult AssertionFailure(const Message& message);

namespace internal {

enum class ResultKind { kSuccess, kNonFatalFailure, kFatalFailure, kSkip };

// Records one result of a check on the running test: the failure's text is
// written to the test's output at once, in GoogleTest's form
// ("file:line: Failure", the text, the streamed message, the traces); a
// skip marks the test skipped. Outside a running test a failure goes to
// standard error and fails the run.
void RecordResult(ResultKind kind, const char* file, int line, const std::string& text);

// What a failed check's macro assigns its streamed Message to: the
// assignment records the result. Used as `Recorder(...) = Message() << ...`,
// so that the streaming binds first; a fatal check returns its value, void.
class Recorder {
 public:
  Recorder(ResultKind kind, const char* file, int line, const char* text)
      : kind_(kind), file_(file), line_(line), text_(text) {}
  Recorder(ResultKind kind, const char* file, int line, const std::string& text)
      : kind_(kind), file_(file), line_(line), text_(text) {}
  void operator=(const Message& message) const;

 private:
  ResultKind kind_;
  const char* file_;
  int line_;
  std::string text_;
};

std::string EqFailureText(const char* lhs_expression, const char* rhs_expression,
                          const std::string& lhs_value, const std::string& rhs_value,
                          bool ignoring_case);
AssertionResult EqFailure(const char* lhs_expression, const char* rhs_expression,
                          const std::string& lhs_value, const std::string& rhs_value,
                          bool ignoring_case);
std::string BoolFailureText(const AssertionResult& result, const char* expression,
                            const char* actual, const char* expected);

// Two texts of several lines differ clearest line by line: their failure
// adds a line diff.
AssertionResult TextEqFailure(const char* lhs_expression, const char* rhs_expression,
                              std::string_view lhs, std::string_view rhs);

template <typename T1, typename T2>
AssertionResult CmpHelperEQ(const char* lhs_expression, const char* rhs_expression, const T1& lhs,
                            const T2& rhs) {
  if (lhs == rhs) return AssertionSuccess();
  if constexpr (std::is_convertible_v<const T1&, std::string_view> &&
                std::is_convertible_v<const T2&, std::string_view> && !std::is_pointer_v<T1> &&
                !std::is_pointer_v<T2>) {
    return TextEqFailure(lhs_expression, rhs_expression, lhs, rhs);
  } else {
    return EqFailure(lhs_expression, rhs_expression, PrintToString(lhs), PrintToString(rhs), false);
  }
}
// EXPECT_EQ(NULL, p) and EXPECT_EQ(nullptr, p) compare with a null pointer.
template <typename T>
AssertionResult CmpHelperEQ(const char* lhs_expression, const char* rhs_expression, std::nullptr_t,
                            T* rhs) {
  return CmpHelperEQ(lhs_expression, rhs_expression, static_cast<T*>(nullptr), rhs);
}

AssertionResult CmpFailure(const char* lhs_expression, const char* rhs_expression, const char* op,
                           const std::string& lhs_value, const std::string& rhs_value);

#define PRIMER_GTEST_CMP_HELPER_(name, op)                                                \
  template <typename T1, typename T2>                                                     \
  AssertionResult CmpHelper##name(const char* lhs_expression, const char* rhs_expression, \
                                  const T1& lhs, const T2& rhs) {                         \
    if (lhs op rhs) return AssertionSuccess();                                            \
    return CmpFailure(lhs_expression, rhs_expression, #op, PrintToString(lhs),            \
                      PrintToString(rhs));                                                \
  }
PRIMER_GTEST_CMP_HELPER_(NE, !=)
PRIMER_GTEST_CMP_HELPER_(LT, <)
PRIMER_GTEST_CMP_HELPER_(LE, <=)
PRIMER_GTEST_CMP_HELPER_(GT, >)
PRIMER_GTEST_CMP_HELPER_(GE, >=)
#undef PRIMER_GTEST_CMP_HELPER_

AssertionResult CmpHelperSTREQ(const char* lhs_expression, const char* rhs_expression,
                               const char* lhs, const char* rhs);
AssertionResult CmpHelperSTRCASEEQ(const char* lhs_expression, const char* rhs_expression,
                                   const char* lhs, const char* rhs);
AssertionResult CmpHelperSTRNE(const char* lhs_expression, const char* rhs_expression,
                               const char* lhs, const char* rhs);
AssertionResult CmpHelperSTRCASENE(const char* lhs_expression, const char* rhs_expression,
                                   const char* lhs, const char* rhs);
AssertionResult CmpHelperSTREQ(const char* lhs_expression, const char* rhs_expression,
                               const wchar_t* lhs, const wchar_t* rhs);
AssertionResult CmpHelperSTRNE(const char* lhs_expression, const char* rhs_expression,
                               const wchar_t* lhs, const wchar_t* rhs);

// Whether two floating-point values are at most 4 units in the last place
// apart (NaN equals nothing), as FLOAT_EQ and DOUBLE_EQ compare.
bool AlmostEqualUlps(float lhs, float rhs, std::uint32_t max_ulps);
bool AlmostEqualUlps(double lhs, double rhs, std::uint64_t max_ulps);
std::string FloatingPointText(double value, int digits);

template <typename Raw>
AssertionResult CmpHelperFloatingPointEQ(const char* lhs_expression, const char* rhs_expression,
                                         Raw lhs, Raw rhs) {
  if (AlmostEqualUlps(lhs, rhs, 4)) return AssertionSuccess();
  const int digits = std::numeric_limits<Raw>::digits10 + 2;
  return EqFailure(lhs_expression, rhs_expression, FloatingPointText(lhs, digits),
                   FloatingPointText(rhs, digits), false);
}

AssertionResult DoubleNearPredFormat(const char* expr1, const char* expr2,
                                     const char* abs_error_expr, double val1, double val2,
                                     double abs_error);
AssertionResult FloatLE(const char* expr1, const char* expr2, float val1, float val2);
AssertionResult DoubleLE(const char* expr1, const char* expr2, double val1, double val2);

// The failure text of a predicate check: "pred(a, b) evaluates to false,
// where" and each argument's value.
std::string PredicateFailureHead(const char* pred_text);
template <typename T>
void AddPredicateArgument(std::string& text, const char* expression, const T& value) {
  text += "\n";
  text += expression;
  text += " evaluates to ";
  text += PrintToString(value);
}

// Whether the running test has a fatal failure now; for the checks that
// look at what a statement added (ASSERT_NO_FATAL_FAILURE).
bool HasFatalFailureNow();
int FatalFailureCountNow();

}  // namespace internal

// GoogleTest's floating-point comparison predicates, for EXPECT_PRED_FORMAT2.
inline AssertionResult FloatLE(const char* expr1, const char* expr2, float val1, float val2) {
  return internal::FloatLE(expr1, expr2, val1, val2);
}
inline AssertionResult DoubleLE(const char* expr1, const char* expr2, double val1, double val2) {
  return internal::DoubleLE(expr1, expr2, val1, val2);
}

}  // namespace testing

// A statement that swallows a dangling else, so that the macros below sit
// safely in an unbraced if.
#define PRIMER_GTEST_BLOCKER_ \
  switch (0)                  \
  case 0:                     \
  default:

#define PRIMER_GTEST_RECORD_(kind, text) \
  ::testing::internal::Recorder(kind, __FILE__, __LINE__, text) = ::testing::Message()
#define PRIMER_GTEST_NONFATAL_(text) \
  PRIMER_GTEST_RECORD_(::testing::internal::ResultKind::kNonFatalFailure, text)
#define PRIMER_GTEST_FATAL_(text) \
  return PRIMER_GTEST_RECORD_(::testing::internal::ResultKind::kFatalFailure, text)

// `check` is an expression giving an AssertionResult.
#define PRIMER_GTEST_CHECK_(check, on_failure)                         \
  PRIMER_GTEST_BLOCKER_                                                \
  if (const ::testing::AssertionResult primer_gtest_result_ = (check)) \
    ;                                                                  \
  else                                                                 \
    on_failure(primer_gtest_result_.failure_message())

#define PRIMER_GTEST_BOOL_(condition, text, actual, expected, on_failure) \
  PRIMER_GTEST_BLOCKER_                                                   \
  if (const ::testing::AssertionResult primer_gtest_result_ =             \
          ::testing::AssertionResult(condition))                          \
    ;                                                                     \
  else                                                                    \
    on_failure(::testing::internal::BoolFailureText(primer_gtest_result_, text, #actual, #expected))
