/*
 * Wraps a plain sink so that colour changes reach the terminal, either as expanded terminfo
 * strings in the byte stream or as calls on a console object. Both wrappers own the plain sink and
 * hand write and flush straight to it, adding only the two colour operations. make_report_sink
 * picks between them from the environment and returns the plain sink when neither applies.
 * color_enabled is a separate decision that nothing here consults.
 */
#include "runner/terminal/terminal_sink.h"

#include <array>
#include <utility>

#include "runner/terminal/terminfo_expand.h"

namespace runner {
namespace {

class TerminfoSink final : public Sink {
 public:
  // Copies the strings it needs out of `entry` and keeps no reference to it, so make_report_sink
  // may pass a temporary.
  TerminfoSink(std::unique_ptr<Sink> plain, const TerminfoEntry& entry) : plain_(std::move(plain)) {
    setaf_ = entry.string("setaf");
    // Without both strings the count stays 0, and the range test in set_foreground then turns down
    // every colour, even when setaf itself is present.
    if (setaf_ && entry.string("setab")) colors_ = entry.number("colors").value_or(0);
    for (const char* cap : {"sgr0", "sgr", "op"}) {
      if (auto s = entry.string(cap)) {
        reset_ = std::move(s);
        break;
      }
    }
  }

  platform::Status write(std::string_view bytes) override { return plain_->write(bytes); }
  platform::Status flush() override { return plain_->flush(); }
  bool supports_color() const override { return true; }

  platform::Status set_foreground(int color) override {
    // A colour out of range is success with nothing written: with a count of 8, 7 is expanded and
    // 8 is not.
    if (color < 0 || color >= colors_ || !setaf_) return {};
    const std::array<int, 1> params{color};
    return plain_->write(expand_capability(*setaf_, params, &vars_));
  }

  platform::Status reset() override {
    if (!reset_) return {};
    return plain_->write(expand_capability(*reset_, {}, &vars_));
  }

 private:
  std::unique_ptr<Sink> plain_;
  std::optional<std::string> setaf_;
  std::optional<std::string> reset_;
  std::int32_t colors_ = 0;
  // One set of variables shared by all expansions of this sink, foreground and reset alike.
  TparmVars vars_;
};

// Here colour is a state of the console, not bytes in the stream, so text still buffered when it
// changes would appear in the new colour.
class ConsoleSink final : public Sink {
 public:
  ConsoleSink(std::unique_ptr<Sink> plain, std::unique_ptr<platform::ConsoleColors> console)
      : plain_(std::move(plain)), console_(std::move(console)) {}

  platform::Status write(std::string_view bytes) override { return plain_->write(bytes); }
  platform::Status flush() override { return plain_->flush(); }
  bool supports_color() const override { return true; }

  // The text written so far goes out before the colour changes; a failed
  // flush is the report's failure like a failed write.
  platform::Status set_foreground(int color) override {
    if (platform::Status flushed = plain_->flush(); !flushed) return flushed;
    console_->set_foreground(color);
    return {};
  }
  platform::Status reset() override {
    if (platform::Status flushed = plain_->flush(); !flushed) return flushed;
    console_->reset();
    return {};
  }

 private:
  std::unique_ptr<Sink> plain_;
  std::unique_ptr<platform::ConsoleColors> console_;
};

// Indexes of the standard capabilities the built-in entry fills in.
constexpr std::size_t kColorsIndex = 13;
constexpr std::size_t kSgr0Index = 39;
constexpr std::size_t kSetafIndex = 359;
constexpr std::size_t kSetabIndex = 360;

}  // namespace

TerminfoEntry mintty_builtin_entry() {
  TerminfoEntry entry;
  entry.names = {"mintty.exe"};
  // -1 reads as absent in TerminfoEntry::number, so colors is the one number this entry answers.
  entry.numbers.assign(kColorsIndex + 1, -1);
  entry.numbers[kColorsIndex] = 8;
  // Sized to reach the highest index used; slots left unfilled stay empty and read as absent.
  entry.strings.resize(kSetabIndex + 1);
  entry.strings[kSetafIndex] = "\x1b[3%p1%dm";
  entry.strings[kSetabIndex] = "\x1b[4%p1%dm";
  entry.strings[kSgr0Index] = "\x1b[0m";
  return entry;
}

std::unique_ptr<Sink> make_terminfo_sink(std::unique_ptr<Sink> plain, const TerminfoEntry& entry) {
  return std::make_unique<TerminfoSink>(std::move(plain), entry);
}

std::unique_ptr<Sink> make_console_sink(std::unique_ptr<Sink> plain,
                                        std::unique_ptr<platform::ConsoleColors> console) {
  return std::make_unique<ConsoleSink>(std::move(plain), std::move(console));
}

std::unique_ptr<Sink> make_report_sink(std::unique_ptr<Sink> plain, const EnvLookup& env) {
  // Both the loaded entry and the mintty one need TERM; without it the console is tried next, even
  // if MSYSCON names mintty.
  if (env_text(env, "TERM")) {
    if (auto entry = load_terminfo(env)) return make_terminfo_sink(std::move(plain), *entry);
    if (env_text(env, "MSYSCON") == std::optional<std::string>("mintty.exe")) {
      return make_terminfo_sink(std::move(plain), mintty_builtin_entry());
    }
  }
  if (auto console = platform::open_stdout_console()) {
    return make_console_sink(std::move(plain), std::move(console));
  }
  return plain;
}

bool color_enabled(ColorChoice choice, bool capture_on, bool stdout_is_tty) {
  switch (choice) {
    case ColorChoice::kNever:
      return false;
    case ColorChoice::kAlways:
      return true;
    case ColorChoice::kAuto:
      break;
  }
  return capture_on && stdout_is_tty;
}

}  // namespace runner
