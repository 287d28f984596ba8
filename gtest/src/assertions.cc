// The failure texts of GoogleTest's checks and the printers behind them,
// worded as GoogleTest's documentation shows them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "runner/line_diff.h"

namespace testing {

AssertionResult AssertionSuccess() { return AssertionResult(true); }
AssertionResult AssertionFailure() { return AssertionResult(false); }
AssertionResult AssertionFailure(const Message& message) { return AssertionFailure() << message; }

namespace {

// A character below 0x80 is copied as it is; one above becomes a backslash, an x and its code in
// uppercase hex. U+00E9, for example, comes out as the four characters \xE9.
std::string narrow(std::wstring_view text) {
  std::string out;
  for (const wchar_t c : text) {
    // Where wchar_t is signed, the cast turns a negative value into a huge one, so it takes the
    // escape branch instead of passing for ASCII.
    if (static_cast<unsigned long>(c) < 0x80) {
      out += static_cast<char>(c);
    } else {
      // With a 32-bit unsigned the longest text is \x, eight hex digits and the closing zero, 11
      // bytes, so it fits.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x%X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

}  // namespace

Message& Message::operator<<(const std::wstring& text) { return *this << narrow(text); }
Message& Message::operator<<(const wchar_t* text) {
  // The null test has to come first: narrow takes a wstring_view, and making one from a null
  // pointer is undefined.
  if (text == nullptr) return *this << "(null)";
  return *this << narrow(text);
}

namespace internal {

// The length comes from the view, not from a closing zero, so a zero byte within the text is
// printed as \0 and the rest still follows. Quotes and backslashes are escaped, which keeps the
// closing quote unambiguous.
void PrintStringTo(std::string_view text, std::ostream* os) {
  *os << '"';
  for (const char ch : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the "below 0x20"
    // test further down. As an unsigned char it stays 195 and is written through.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        *os << "\\\"";
        break;
      case '\\':
        *os << "\\\\";
        break;
      case '\n':
        *os << "\\n";
        break;
      case '\r':
        *os << "\\r";
        break;
      case '\t':
        *os << "\\t";
        break;
      case '\0':
        *os << "\\0";
        break;
      default:
        // Takes the control characters that have no case of their own, and DEL: byte 0x1B is
        // written as \x1B.
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%X", static_cast<unsigned>(c));
          *os << buf;
        } else {
          *os << ch;  // bytes of UTF-8 text pass as they are
        }
    }
  }
  *os << '"';
}

void PrintWideStringTo(std::wstring_view text, std::ostream* os) {
  *os << 'L';
  PrintStringTo(narrow(text), os);
}

// Writes the character in single quotes, escaped where needed, then its number in decimal and hex:
// 'a' (97, 0x61), or '\n' (10, 0xA) for a line feed.
void PrintCharTo(int c, std::ostream* os) {
  // Keeps the low eight bits for the hex forms, while the decimal form below uses c with its sign.
  // For -1 the output is '\xFF' (-1, 0xFF); without the mask the hex would show the sign extended
  // to the full width of an int.
  const auto byte = static_cast<unsigned>(c) & 0xffu;
  if (c >= 0x20 && c < 0x7f && c != '\'' && c != '\\') {
    *os << '\'' << static_cast<char>(c) << '\'';
  } else if (c == '\'') {
    *os << "'\\''";
  } else if (c == '\\') {
    *os << "'\\\\'";
  } else if (c == '\0') {
    *os << "'\\0'";
  } else if (c == '\n') {
    *os << "'\\n'";
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "'\\x%X'", byte);
    *os << buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, " (%d, 0x%X)", c, byte);
  *os << buf;
}

// The separator goes before a byte, a dash at odd indexes and a space at even ones, so none is
// left at either end. The bytes 1, 2, 3 and 4 give "4-byte object <01-02 03-04>", and a size of 0
// gives "0-byte object <>" without reading the pointer.
void PrintBytesTo(const unsigned char* bytes, std::size_t size, std::ostream* os) {
  *os << size << "-byte object <";
  for (std::size_t i = 0; i < size; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    // Pairs of bytes, as GoogleTest groups them.
    if (i != 0) *os << (i % 2 == 0 ? ' ' : '-');
    *os << buf;
  }
  *os << ">";
}

// Builds the text that both EqFailure and TextEqFailure report. It has no line break at the end,
// so a caller can append to it, as TextEqFailure does with its diff.
std::string EqFailureText(const char* lhs_expression, const char* rhs_expression,
                          const std::string& lhs_value, const std::string& rhs_value,
                          bool ignoring_case) {
  std::string text = "Expected equality of these values:";
  text += "\n  ";
  text += lhs_expression;
  // A literal prints the same as its source text, so for a comparison of n with 5 the "Which is"
  // line appears under n and is left out under 5.
  if (lhs_value != lhs_expression) text += "\n    Which is: " + lhs_value;
  text += "\n  ";
  text += rhs_expression;
  if (rhs_value != rhs_expression) text += "\n    Which is: " + rhs_value;
  if (ignoring_case) text += "\nIgnoring case";
  return text;
}

AssertionResult TextEqFailure(const char* lhs_expression, const char* rhs_expression,
                              std::string_view lhs, std::string_view rhs) {
  std::string text =
      EqFailureText(lhs_expression, rhs_expression, PrintToString(lhs), PrintToString(rhs), false);
  // One line break on either side is enough to ask for the diff. For two single-line values the
  // quoted texts printed above already show the difference.
  if (lhs.find('\n') != std::string_view::npos || rhs.find('\n') != std::string_view::npos) {
    text += "\nWith diff:\n" + runner::line_diff(lhs, rhs);
    text.pop_back();  // the diff's last line break; the failure ends its own lines
  }
  return AssertionFailure() << text;
}

AssertionResult EqFailure(const char* lhs_expression, const char* rhs_expression,
                          const std::string& lhs_value, const std::string& rhs_value,
                          bool ignoring_case) {
  return AssertionFailure() << EqFailureText(lhs_expression, rhs_expression, lhs_value, rhs_value,
                                             ignoring_case);
}

// The part in brackets appears when the result carries a message of its own; a plain bool check
// ends its "Actual" line right after the value. The caller supplies both words, so the same text
// serves checks for true and for false.
std::string BoolFailureText(const AssertionResult& result, const char* expression,
                            const char* actual, const char* expected) {
  std::string text = "Value of: ";
  text += expression;
  text += "\n  Actual: ";
  text += actual;
  if (result.message()[0] != '\0') {
    text += " (";
    text += result.message();
    text += ")";
  }
  text += "\nExpected: ";
  text += expected;
  return text;
}

// For a check that a < b with 5 and 3 the text reads "Expected: (a) < (b), actual: 5 vs 3".
AssertionResult CmpFailure(const char* lhs_expression, const char* rhs_expression, const char* op,
                           const std::string& lhs_value, const std::string& rhs_value) {
  return AssertionFailure() << "Expected: (" << lhs_expression << ") " << op << " ("
                            << rhs_expression << "), actual: " << lhs_value << " vs " << rhs_value;
}

namespace {

// Shared by the four narrow-string checks. A null pointer equals another null pointer and nothing
// else, not even an empty string; settling that first keeps strcmp and the loop from reading
// through null.
bool c_strings_equal(const char* lhs, const char* rhs, bool ignoring_case) {
  if (lhs == nullptr || rhs == nullptr) return lhs == rhs;
  if (!ignoring_case) return std::strcmp(lhs, rhs) == 0;
  for (; *lhs != '\0' && *rhs != '\0'; ++lhs, ++rhs) {
    // tolower is defined for unsigned char values and EOF, so a negative char must be converted
    // before the call.
    if (std::tolower(static_cast<unsigned char>(*lhs)) !=
        std::tolower(static_cast<unsigned char>(*rhs))) {
      return false;
    }
  }
  // The loop stops at the end of the shorter string, so the two are equal just when both have
  // ended. "ab" against "ABC" stops with a zero byte facing 'C' and gives false.
  return *lhs == *rhs;
}

std::string printed(const char* text) {
  std::ostringstream out;
  PrintTo(text, &out);
  return out.str();
}

// The inequality checks succeed when c_strings_equal says no, so null against a real string passes
// and null against null fails. Both values are printed on failure because, with case ignored, they
// may still differ in spelling.
AssertionResult c_string_ne(const char* lhs_expression, const char* rhs_expression, const char* lhs,
                            const char* rhs, bool ignoring_case) {
  if (!c_strings_equal(lhs, rhs, ignoring_case)) return AssertionSuccess();
  return AssertionFailure() << "Expected: (" << lhs_expression << ") != (" << rhs_expression << ")"
                            << (ignoring_case ? " (ignoring case)" : "")
                            << ", actual: " << printed(lhs) << " vs " << printed(rhs);
}

}  // namespace

AssertionResult CmpHelperSTREQ(const char* lhs_expression, const char* rhs_expression,
                               const char* lhs, const char* rhs) {
  if (c_strings_equal(lhs, rhs, false)) return AssertionSuccess();
  return EqFailure(lhs_expression, rhs_expression, printed(lhs), printed(rhs), false);
}
AssertionResult CmpHelperSTRCASEEQ(const char* lhs_expression, const char* rhs_expression,
                                   const char* lhs, const char* rhs) {
  if (c_strings_equal(lhs, rhs, true)) return AssertionSuccess();
  return EqFailure(lhs_expression, rhs_expression, printed(lhs), printed(rhs), true);
}
AssertionResult CmpHelperSTRNE(const char* lhs_expression, const char* rhs_expression,
                               const char* lhs, const char* rhs) {
  return c_string_ne(lhs_expression, rhs_expression, lhs, rhs, false);
}
AssertionResult CmpHelperSTRCASENE(const char* lhs_expression, const char* rhs_expression,
                                   const char* lhs, const char* rhs) {
  return c_string_ne(lhs_expression, rhs_expression, lhs, rhs, true);
}
AssertionResult CmpHelperSTREQ(const char* lhs_expression, const char* rhs_expression,
                               const wchar_t* lhs, const wchar_t* rhs) {
  // wcscmp needs two real strings, so when either pointer is null the pointers themselves are
  // compared, which is true for two nulls alone.
  const bool equal = (lhs == nullptr || rhs == nullptr) ? lhs == rhs : std::wcscmp(lhs, rhs) == 0;
  if (equal) return AssertionSuccess();
  return EqFailure(lhs_expression, rhs_expression, PrintToString(lhs), PrintToString(rhs), false);
}
AssertionResult CmpHelperSTRNE(const char* lhs_expression, const char* rhs_expression,
                               const wchar_t* lhs, const wchar_t* rhs) {
  // Must stay the same test as in the wide CmpHelperSTREQ, or a pair of strings could pass or fail
  // both checks.
  const bool equal = (lhs == nullptr || rhs == nullptr) ? lhs == rhs : std::wcscmp(lhs, rhs) == 0;
  if (!equal) return AssertionSuccess();
  return AssertionFailure() << "Expected: (" << lhs_expression << ") != (" << rhs_expression
                            << "), actual: " << PrintToString(lhs) << " vs " << PrintToString(rhs);
}

namespace {

// Maps the bits of a floating-point number onto an unsigned scale on which
// adjacent values are adjacent integers, negative numbers below positive.
template <typename Bits>
Bits biased(Bits bits) {
  constexpr Bits kSign = Bits{1} << (sizeof(Bits) * 8 - 1);
  // A negative number is negated in two's complement, a positive one gets the top bit set. For
  // float, +0 and -0 both map to 0x80000000, the smallest positive value to 0x80000001 and the
  // smallest negative one to 0x7FFFFFFF, so distances count correctly across zero.
  return (bits & kSign) ? ~bits + 1 : kSign | bits;
}

template <typename Raw, typename Bits>
bool almost_equal(Raw lhs, Raw rhs, Bits max_ulps) {
  // NaN bit patterns would land on the scale next to ordinary numbers, so they are ruled out
  // first; a NaN does not even equal itself here.
  if (std::isnan(lhs) || std::isnan(rhs)) return false;
  Bits a = 0;
  Bits b = 0;
  // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
  // aliasing rules. Bits must be as wide as Raw, which the callers ensure by pairing float with
  // uint32_t and double with uint64_t.
  std::memcpy(&a, &lhs, sizeof a);
  std::memcpy(&b, &rhs, sizeof b);
  const Bits x = biased(a);
  const Bits y = biased(b);
  // The smaller is taken from the larger because the type is unsigned: 3 - 5 would wrap to a huge
  // distance.
  return (x >= y ? x - y : y - x) <= max_ulps;
}

}  // namespace

bool AlmostEqualUlps(float lhs, float rhs, std::uint32_t max_ulps) {
  return almost_equal(lhs, rhs, max_ulps);
}
bool AlmostEqualUlps(double lhs, double rhs, std::uint64_t max_ulps) {
  return almost_equal(lhs, rhs, max_ulps);
}

std::string FloatingPointText(double value, int digits) {
  std::ostringstream out;
  out.precision(digits);
  out << value;
  return out.str();
}

AssertionResult DoubleNearPredFormat(const char* expr1, const char* expr2,
                                     const char* abs_error_expr, double val1, double val2,
                                     double abs_error) {
  const double diff = std::fabs(val1 - val2);
  // The bound itself passes. With a NaN operand the difference is NaN, the comparison is false and
  // the check fails.
  if (diff <= abs_error) return AssertionSuccess();
  return AssertionFailure() << "The difference between " << expr1 << " and " << expr2 << " is "
                            << FloatingPointText(diff, 17) << ", which exceeds " << abs_error_expr
                            << ", where\n"
                            << expr1 << " evaluates to " << FloatingPointText(val1, 17) << ",\n"
                            << expr2 << " evaluates to " << FloatingPointText(val2, 17) << ", and\n"
                            << abs_error_expr << " evaluates to "
                            << FloatingPointText(abs_error, 17) << ".";
}

namespace {
// Less or almost equal: a val1 slightly above val2 still passes if at most four representable
// steps separate them. A NaN on either side fails both tests.
template <typename Raw, typename Bits>
AssertionResult floating_le(const char* expr1, const char* expr2, Raw val1, Raw val2) {
  if (val1 < val2 || almost_equal(val1, val2, Bits{4})) return AssertionSuccess();
  // Gives 8 digits for float (6 + 2) and 17 for double (15 + 2), so values that differ by little
  // do not print alike.
  const int digits = std::numeric_limits<Raw>::digits10 + 2;
  return AssertionFailure() << "Expected: (" << expr1 << ") <= (" << expr2
                            << ")\n  Actual: " << FloatingPointText(val1, digits) << " vs "
                            << FloatingPointText(val2, digits);
}
}  // namespace

AssertionResult FloatLE(const char* expr1, const char* expr2, float val1, float val2) {
  return floating_le<float, std::uint32_t>(expr1, expr2, val1, val2);
}
AssertionResult DoubleLE(const char* expr1, const char* expr2, double val1, double val2) {
  return floating_le<double, std::uint64_t>(expr1, expr2, val1, val2);
}

std::string PredicateFailureHead(const char* pred_text) {
  return std::string(pred_text) + " evaluates to false, where";
}

std::string TypeNameFromSignature(const char* signature) {
  // GCC: "... TypeSignature() [with T = int]"; Clang: "... [T = int]".
  const std::string_view text = signature;
  // The first "T = " and the last "]" bound the name, so a type with brackets of its own, such as
  // int [3], is kept whole.
  const std::size_t start = text.find("T = ");
  const std::size_t end = text.rfind(']');
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) {
    return "<type>";
  }
  std::string name(text.substr(start + 4, end - start - 4));
  // GCC may list further substitutions after a semicolon: from "T = Foo; U = int" this keeps
  // "Foo".
  if (const std::size_t semicolon = name.find(';'); semicolon != std::string::npos) {
    name.resize(semicolon);
  }
  return name;
}

// Blanks are dropped wherever they stand, so "A, B" gives "A" and "B".
std::vector<std::string> SplitTestNames(const char* list) {
  std::vector<std::string> names;
  std::string current;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == '\0') {
      // The closing zero ends a name just as a comma does, so the last name is not lost. It also
      // means an empty list yields one empty name, and a trailing comma adds an empty one.
      names.push_back(current);
      current.clear();
      if (*p == '\0') break;
    } else if (*p != ' ' && *p != '\t' && *p != '\n') {
      current += *p;
    }
  }
  return names;
}

}  // namespace internal
}  // namespace testing
