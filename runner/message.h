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
//
// A check's failure ends the test, so bytes shown by the message are often
// never read again: `runner::handed(bytes)` shows them and lets the notice
// take them, emptying them as it copies them into the capture buffer, so
// that the test's memory holds the output once, not twice.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/bytes.h"
#include "runner/capture.h"
#include "runner/failure.h"

namespace runner {

// A text put into a message by reference.
struct Shown {
  std::string_view text;
};

// `text`, to be shown in a message without a copy.
inline Shown shown(std::string_view text) { return Shown{text}; }

// Bytes put into a message by reference and given up to its notice.
struct Handed {
  platform::Bytes* bytes;
};

// `bytes`, to be shown in a message and emptied by its notice (see above).
inline Handed handed(platform::Bytes& bytes) { return Handed{&bytes}; }

class Message {
 public:
  // A message that starts with `text` (owned).
  Message(std::string text) { pieces_.emplace_back(std::move(text)); }  // NOLINT: implicit
  explicit Message(Shown text) { pieces_.emplace_back(text.text); }

  // Appends a copy of `text`, or `text` itself when it is an rvalue.
  Message&& add(std::string text) &&;
  // Appends `text` by reference.
  Message&& add(Shown text) &&;
  // Appends `bytes` by reference, given up to the notice.
  Message&& add(Handed bytes) &&;

  // The pieces in order. A handed piece keeps its bytes marked handed only
  // when no other piece shows any of them, so that emptying them cannot
  // change what a later piece shows.
  std::vector<TextPiece> pieces() const;
  // The whole message as one string.
  std::string str() const;

 private:
  std::vector<std::variant<std::string, std::string_view, platform::Bytes*>> pieces_;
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
inline Message operator+(Message message, Handed bytes) { return std::move(message).add(bytes); }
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
