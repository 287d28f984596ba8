// Where a report writes: standard output, possibly a colour-capable terminal.
//
// Every report write goes through a Sink. `write` and `flush` report the first
// I/O error; colour calls never fail (a colour the terminal cannot show is
// skipped without a message).
#pragma once

#include "platform/requires_cxx20.h"

#include <memory>
#include <string_view>

#include "platform/error.h"
#include "runner/captured_output.h"

namespace runner {

// Palette colours used by the reports.
inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;

class Sink {
 public:
  virtual ~Sink() = default;
  virtual platform::Status write(std::string_view bytes) = 0;
  // Writes a test's captured output; a sink that keeps what it is given
  // keeps a share of the bytes instead of a copy.
  virtual platform::Status write_output(const CapturedOutput& output) {
    return write(output.view());
  }
  virtual platform::Status flush() = 0;
  // Whether set_foreground/reset do anything at all.
  virtual bool supports_color() const { return false; }
  virtual platform::Status set_foreground(int /*color*/) { return {}; }
  virtual platform::Status reset() { return {}; }
};

// write then flush.
platform::Status write_plain(Sink& sink, std::string_view text);
// With `color_on` and a colour-capable sink: colour, word, reset, flush.
// Otherwise the word and a flush.
platform::Status write_colored(Sink& sink, std::string_view word, int color, bool color_on);

}  // namespace runner
