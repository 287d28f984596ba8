// Failure messages that show large texts without copying them.
//
// A check's message may show everything a product printed, which can be
// gigabytes. A `Message` keeps such a text as a reference and hands its
// pieces to the notice writer one after another, so that the text exists
// once in the test's capture buffer and once where it came from, never also
// as one whole message string:
//
//   RUNNER_FAIL("expected an envelope; stdout=" + runner::shown(stdout_text));
//
// A message refers to what it was built from: build it only as the message
// argument of a check, where every text it refers to outlives it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "runner/failure.h"

namespace runner {

// A text put into a message by reference.
struct Shown {
  std::string_view text;
};

// `text`, to be shown in a message without a copy.
inline Shown shown(std::string_view text) { return Shown{text}; }

class Message {
 public:
  // A message that starts with `text` (owned).
  Message(std::string text) { pieces_.emplace_back(std::move(text)); }  // NOLINT: implicit
  explicit Message(Shown text) { pieces_.emplace_back(text.text); }

  // Appends a copy of `text`, or `text` itself when it is an rvalue.
  Message&& add(std::string text) &&;
  // Appends `text` by reference.
  Message&& add(Shown text) &&;

  // The pieces in order.
  std::vector<std::string_view> pieces() const;
  // The whole message as one string.
  std::string str() const;

 private:
  std::vector<std::variant<std::string, std::string_view>> pieces_;
};

inline Message operator+(Message message, std::string text) {
  return std::move(message).add(std::move(text));
}
inline Message operator+(Message message, const char* text) {
  return std::move(message).add(std::string(text));
}
inline Message operator+(Message message, std::string_view text) {
  return std::move(message).add(std::string(text));
}
inline Message operator+(Message message, Shown text) { return std::move(message).add(text); }
inline Message operator+(std::string text, Shown shown_text) {
  return Message(std::move(text)).add(shown_text);
}
inline Message operator+(const char* text, Shown shown_text) {
  return Message(std::string(text)).add(shown_text);
}

// Writes the notice for `message` at `where` and throws FailureSignal, like
// the overload for a whole string; the pieces go into the notice in order.
[[noreturn]] void fail_at(const Location& where, const Message& message);

}  // namespace runner
