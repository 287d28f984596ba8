/*
 * Runs a capability string as a small stack program, then removes the delay marks from what it
 * printed. A Machine walks the string once: plain bytes go straight to the output, and after each
 * '%' parse_format reads the optional flags before step carries out the code letter. Operands pass
 * between codes on one bounded stack, and conditionals work by moving the read position forward,
 * so the walk cannot loop. Each expansion builds a new Machine, so stack, parameters and
 * lower-case variables start afresh, while upper-case ones live in the caller's TparmVars.
 */
#include "runner/terminal/terminfo_expand.h"

#include <cstdio>
#include <vector>

namespace runner {
namespace {

// Deeper programs than this are not meaningful; pushes beyond it are dropped.
constexpr std::size_t kStackSize = 20;
// Widths and precisions above this drop the whole format (as if plain %d).
constexpr int kMaxWidth = 10000;
// No real capability expands to more than a few dozen bytes; a program that
// tries to produce more than this is cut off.
constexpr std::size_t kMaxOutput = 1 << 16;
// Tied to the digit check in step: '1' to '9' map to indexes 0 to 8 without a further bounds
// check.
constexpr std::size_t kParamCount = 9;

// A tagged value: is_string says which of the two fields counts, and the other keeps its default.
struct StackItem {
  bool is_string = false;
  int number = 0;
  std::string text;
};

// Wrapping arithmetic: terminfo programs are untrusted, and signed overflow
// must not be undefined behaviour here.
int wrap_add(int x, int y) {
  // Unsigned addition wraps modulo 2^32 for a 32-bit int, and C++20 defines the conversion back,
  // so 2147483647 + 1 gives -2147483648.
  return static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(y));
}
int wrap_sub(int x, int y) {
  return static_cast<int>(static_cast<unsigned>(x) - static_cast<unsigned>(y));
}
int wrap_mul(int x, int y) {
  return static_cast<int>(static_cast<unsigned>(x) * static_cast<unsigned>(y));
}
int safe_div(int x, int y) {
  if (y == 0) return 0;
  // The lowest int divided by -1 does not fit in an int, so the quotient is computed as a wrapping
  // negation, which returns the lowest int itself.
  if (y == -1) return wrap_sub(0, x);
  return x / y;
}
int safe_mod(int x, int y) {
  // The remainder by -1 is 0 for every x, but evaluating it for the lowest int is undefined, so
  // the division is skipped.
  if (y == 0 || y == -1) return 0;
  return x % y;
}

// A printf-like conversion spec between '%' and its conversion character.
struct FormatSpec {
  bool alternate = false;  // '#'
  bool space = false;      // ' '
  bool left = false;       // ':-'
  bool zero = false;       // a width written with a leading 0
  int width = 0;
  // -1 means no precision was given. That differs from 0, which makes put_text cut the text to
  // nothing.
  int precision = -1;
};

// Good for one run: run moves the output away and resets nothing. It keeps a view of the
// capability and a reference to the variables, so both must outlive it.
class Machine {
 public:
  Machine(std::string_view cap, std::span<const int> params, TparmVars& vars)
      : s_(cap), vars_(vars) {
    for (std::size_t i = 0; i < kParamCount && i < params.size(); ++i) params_[i] = params[i];
  }

  std::string run() {
    std::size_t i = 0;
    // The limit is tested between steps, so the last step can overshoot it by one padded field;
    // the resize after the loop trims that.
    while (i < s_.size() && out_.size() < kMaxOutput) {
      if (s_[i] != '%') {
        out_ += s_[i++];
        continue;
      }
      ++i;
      FormatSpec spec;
      i = parse_format(i, spec);
      // A '%' or an unfinished format at the end of the string stops here, which lets step read
      // its code character without a bounds check.
      if (i >= s_.size()) break;
      i = step(i, spec);
      // step leaves the index on the last character it used. After a truncated code this can land
      // one past the end, which the loop condition still catches.
      ++i;
    }
    if (out_.size() > kMaxOutput) out_.resize(kMaxOutput);
    return std::move(out_);
  }

 private:
  // Reading past the end yields NUL, which is neither a digit nor a letter, so a cut-off "%p" or
  // "%P" has no effect.
  char at(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  void push_number(int n) {
    if (stack_.size() < kStackSize) stack_.push_back(StackItem{false, n, {}});
  }
  void push_string(std::string t) {
    if (stack_.size() < kStackSize) stack_.push_back(StackItem{true, 0, std::move(t)});
  }
  int pop_number() {
    if (stack_.empty()) return 0;
    StackItem item = std::move(stack_.back());
    stack_.pop_back();
    // An item of the wrong kind is still removed, so a type mismatch does not shift the operands
    // below it.
    return item.is_string ? 0 : item.number;
  }
  std::string pop_string() {
    if (stack_.empty()) return {};
    StackItem item = std::move(stack_.back());
    stack_.pop_back();
    return item.is_string ? std::move(item.text) : std::string();
  }

  // Reads flags, width and precision starting at `i`; returns the index of
  // the first character that is not part of them.
  std::size_t parse_format(std::size_t i, FormatSpec& spec) const {
    // One accumulator serves both fields. In "%5.3d" the 5 moves to width at the '.', and the 3
    // left at the end becomes the precision.
    bool allow_minus = false, dot = false, err = false;
    int value = 0;
    for (; i < s_.size(); ++i) {
      const char c = s_[i];
      if (c == '.') {
        if (dot) err = true;
        dot = true;
        spec.width = value;
        value = 0;
      } else if (c == '#') {
        spec.alternate = true;
      } else if (c == ' ') {
        spec.space = true;
      } else if (c == ':') {
        // Without a preceding ':' a '-' ends the format and is run as the subtraction operator.
        allow_minus = true;
      } else if (c == '-' && allow_minus) {
        spec.left = true;
      } else if (c >= '0' && c <= '9') {
        // Only a leading zero is the flag: "03" sets it, while in "30" the value is already 3 when
        // the zero arrives.
        if (c == '0' && value == 0 && !dot) spec.zero = true;
        // Digits stop counting once the value exceeds the limit, so it peaks at 100009 and cannot
        // overflow.
        if (value <= kMaxWidth) value = value * 10 + (c - '0');
        if (value > kMaxWidth) err = true;
      } else {
        break;
      }
    }
    if (dot) {
      spec.precision = value;
    } else {
      spec.width = value;
    }
    // Only the spec is reset. The index is already past the bad digits, so the conversion still
    // runs and "%99999d" prints 1 as "1".
    if (err) spec = FormatSpec{};
    return i;
  }

  // Rebuilds a printf format from the checked fields. step passes only d, o, x or X, so no raw
  // capability text reaches snprintf.
  void put_number(char conv, int n, const FormatSpec& spec) {
    std::string fmt = "%";
    if (spec.left) fmt += '-';
    if (spec.zero) fmt += '0';
    // printf leaves '#' with %d undefined, and a space matters only for signed conversions, so
    // each is passed on only where it applies.
    if (spec.alternate && conv != 'd') fmt += '#';
    if (spec.space && conv == 'd') fmt += ' ';
    if (spec.width > 0) fmt += std::to_string(spec.width);
    if (spec.precision >= 0) {
      fmt += '.';
      fmt += std::to_string(spec.precision);
    }
    fmt += conv;
    // Width and precision are at most 10000 each, which bounds the buffer at 20064 bytes; the
    // extra 64 leave room for digits, sign, prefix and NUL.
    std::vector<char> buf(static_cast<std::size_t>(spec.width) +
                          static_cast<std::size_t>(spec.precision < 0 ? 0 : spec.precision) + 64);
    int written;
    if (conv == 'd') {
      written = std::snprintf(buf.data(), buf.size(), fmt.c_str(), n);
    } else {
      // These conversions expect an unsigned argument, so -1 prints as ffffffff.
      written = std::snprintf(buf.data(), buf.size(), fmt.c_str(), static_cast<unsigned>(n));
    }
    if (written > 0)
      out_.append(buf.data(), std::min(buf.size() - 1, static_cast<std::size_t>(written)));
  }

  void put_text(std::string text, const FormatSpec& spec) {
    // Cutting comes before padding, so the width applies to the shortened text: "abc" with width 5
    // and precision 2 becomes three spaces and "ab".
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision)) {
      text.resize(static_cast<std::size_t>(spec.precision));
    }
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!spec.left) out_.append(pad, ' ');
    out_ += text;
    if (spec.left) out_.append(pad, ' ');
  }

  // Skips forward from `i` to the matching "%e" (when `stop_at_else`) or
  // "%;" at nesting level zero; returns the index of that 'e' or ';'.
  std::size_t skip_branch(std::size_t i, bool stop_at_else) const {
    // Counts the nested "%?" passed so far. While an outer false branch is skipped, an inner "%e"
    // is seen at level 1 and ignored, and the inner "%;" brings the level back to 0.
    int level = 0;
    while (i < s_.size()) {
      if (s_[i] == '%') {
        // The character after '%' is consumed together with it, so in "%%e" the second '%' does
        // not start a code and the 'e' is plain text.
        ++i;
        const char c = at(i);
        if (c == '?') {
          ++level;
        } else if (c == ';') {
          if (level == 0) break;
          --level;
        } else if (c == 'e' && level == 0 && stop_at_else) {
          break;
        }
      }
      if (i < s_.size()) ++i;
    }
    return i;
  }

  // Runs the code at `i` (the character after the format spec); returns the
  // index of the last character it consumed.
  std::size_t step(std::size_t i, const FormatSpec& spec) {
    const char code = s_[i];
    switch (code) {
      case '%':
        out_ += '%';
        break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        put_number(code, pop_number(), spec);
        break;
      case 'c': {
        const int c = pop_number();
        // Zero is sent as 0x80. Larger values keep their low byte, so 321 prints 'A'.
        out_ += static_cast<char>(c == 0 ? 0x80 : c);
        break;
      }
      case 's':
        put_text(pop_string(), spec);
        break;
      case 'l':
        push_number(static_cast<int>(std::min<std::size_t>(pop_string().size(), 1 << 30)));
        break;
      case 'p': {
        ++i;
        const char d = at(i);
        if (d >= '1' && d <= '9') push_number(params_[static_cast<std::size_t>(d - '1')]);
        break;
      }
      case 'P':
      case 'g': {
        ++i;
        const char v = at(i);
        int* slot = nullptr;
        // Upper-case names reach the caller's storage, lower-case ones this Machine's. For any
        // other character slot stays null and the stack is left alone.
        if (v >= 'A' && v <= 'Z') slot = &vars_.static_vars[static_cast<std::size_t>(v - 'A')];
        if (v >= 'a' && v <= 'z') slot = &dynamic_[static_cast<std::size_t>(v - 'a')];
        if (slot != nullptr) {
          if (code == 'P')
            *slot = pop_number();
          else
            push_number(*slot);
        }
        break;
      }
      case '\'':
        ++i;
        // Going through unsigned char pushes bytes above 127 as 128 to 255, even where char is
        // signed.
        push_number(static_cast<unsigned char>(at(i)));
        if (i < s_.size()) ++i;  // onto the closing quote
        break;
      case '{': {
        int number = 0;
        ++i;
        while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') {
          number = wrap_add(wrap_mul(number, 10), s_[i] - '0');
          ++i;
        }
        push_number(number);
        break;  // `i` is on the closing brace
      }
      case 'i':
        // Only the first %i counts. It affects parameters pushed after it, turning zero-based row
        // 4 and column 9 into 5 and 10.
        if (!incremented_) {
          incremented_ = true;
          params_[0] = wrap_add(params_[0], 1);
          params_[1] = wrap_add(params_[1], 1);
        }
        break;
      case 't':
        // A true condition simply runs on into the branch. A false one jumps past the matching
        // "%e", where an else part or the next condition of a chain begins.
        if (pop_number() == 0) i = skip_branch(i + 1, true);
        break;
      case 'e':
        // Reached only by running off the end of a taken branch, so everything up to the matching
        // "%;" is skipped, including later "%e" parts.
        i = skip_branch(i + 1, false);
        break;
      default:
        arithmetic(code);  // also ignores '?', ';' and unknown codes
        break;
    }
    return i;
  }

  // The operators that only work on the stack; anything else does nothing.
  void arithmetic(char code) {
    switch (code) {
      case '+':
        // C++ does not fix which of the two pops runs first; that is harmless here because the
        // operation is commutative.
        push_number(wrap_add(pop_number(), pop_number()));
        return;
      case '*':
        push_number(wrap_mul(pop_number(), pop_number()));
        return;
      case '&':
        push_number(pop_number() & pop_number());
        return;
      case '|':
        push_number(pop_number() | pop_number());
        return;
      case '^':
        push_number(pop_number() ^ pop_number());
        return;
      case '!':
        push_number(!pop_number());
        return;
      case '~':
        push_number(~pop_number());
        return;
      case '-':
      case '/':
      case 'm':
      case 'A':
      case 'O':
      case '=':
      case '<':
      case '>': {
        // The right operand was pushed last, so it comes off first: "%p1%p2%-" with 10 and 3 gives
        // 7. Separate statements fix the order.
        const int y = pop_number();
        const int x = pop_number();
        push_number(binary(code, x, y));
        return;
      }
      default:
        return;
    }
  }

  // The default case is '>', so a new operator needs a case here as well as in arithmetic, or it
  // would compare. Logical and comparison results are 0 or 1.
  static int binary(char code, int x, int y) {
    switch (code) {
      case '-':
        return wrap_sub(x, y);
      case '/':
        return safe_div(x, y);
      case 'm':
        return safe_mod(x, y);
      case 'A':
        return x && y;
      case 'O':
        return x || y;
      case '=':
        return x == y;
      case '<':
        return x < y;
      default:
        return x > y;
    }
  }

  std::string_view s_;
  TparmVars& vars_;
  std::array<int, kParamCount> params_{};
  std::array<int, 26> dynamic_{};
  std::vector<StackItem> stack_;
  bool incremented_ = false;
  std::string out_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string tparm_expand(std::string_view cap, std::span<const int> params, TparmVars* vars) {
  // Declared outside the Machine because the Machine only holds a reference; it lasts until the
  // expansion has returned.
  TparmVars local;
  return Machine(cap, params, vars != nullptr ? *vars : local).run();
}

std::string strip_padding(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '$') {
      out += text[i++];
      continue;
    }
    ++i;
    if (i >= text.size() || text[i] != '<') {
      out += '$';
      if (i < text.size()) out += text[i++];
      continue;
    }
    ++i;
    // Only "$<" followed by a delay and a later '>' is a specification.
    if ((i >= text.size() || (!is_digit(text[i]) && text[i] != '.')) ||
        text.find('>', i) == std::string_view::npos) {
      // Only the two opening characters are emitted; the scan resumes after them, so "$<>x" comes
      // out unchanged.
      out += "$<";
      continue;
    }
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && is_digit(text[i])) ++i;
    }
    while (i < text.size() && (text[i] == '*' || text[i] == '/')) ++i;
    // The character that ends the padding request (normally '>') goes too.
    if (i < text.size()) ++i;
  }
  return out;
}

std::string expand_capability(std::string_view cap, std::span<const int> params, TparmVars* vars) {
  // Expansion must come first: "$<%p1%d>" has no delay digits until %d has printed them, so
  // stripping first would leave the mark in the output.
  return strip_padding(tparm_expand(cap, params, vars));
}

}  // namespace runner
