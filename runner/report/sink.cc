/*
 * Follows each successful report write with a flush, and surrounds a word with colour calls only
 * when both the option and the sink allow it.
 */
#include "runner/report/sink.h"

namespace runner {

platform::Status write_plain(Sink& sink, std::string_view text) {
  if (auto s = sink.write(text); !s) return s;
  return sink.flush();
}

platform::Status write_colored(Sink& sink, std::string_view word, int color, bool color_on) {
  if (color_on && sink.supports_color()) {
    if (auto s = sink.set_foreground(color); !s) return s;
    if (auto s = sink.write(word); !s) return s;
    if (auto s = sink.reset(); !s) return s;
    return sink.flush();
  }
  return write_plain(sink, word);
}

}  // namespace runner
