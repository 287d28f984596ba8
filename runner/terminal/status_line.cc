/*
 * Keeps one temporary line below the report's text on a terminal, taking it away before more text
 * goes out and putting it back later. Writer calls, run events and the ticker thread share one
 * mutex: the writer's text passes through hide_locked on its way to inner_, while test events and
 * the ticker call draw_locked. note_text_locked follows the column where the report's text
 * stopped, and draw_locked saves it as partial_column_ for the way back. A finished drawing also
 * leaves erase_for_crash, which takes no lock, what it needs to remove the line.
 */
#include "runner/terminal/status_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "runner/terminal/terminfo_expand.h"

namespace runner {
namespace {

constexpr int kDefaultWidth = 80;

// Appends `text` to `out` up to `room` characters (UTF-8 sequences count
// once); answers what is left of the room.
std::size_t append_cut(std::string& out, std::string_view text, std::size_t room) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool continuation = (byte & 0xC0) == 0x80;
    // Room is spent on lead bytes alone, so a cut falls between characters and a sequence is not
    // split. With room 2, "añb" gives "añ": the second byte of ñ still goes in at room 0, and b
    // ends the loop.
    if (!continuation) {
      if (room == 0) return 0;
      --room;
    }
    out += byte < 0x20 || byte == 0x7F ? '?' : text[i];
  }
  return room;
}

}  // namespace

std::optional<LineMoves> line_moves(const TerminfoEntry& entry) {
  auto cr = entry.string("cr");
  auto el = entry.string("el");
  if (!cr || !el) return std::nullopt;
  LineMoves moves;
  moves.carriage_return = expand_capability(*cr, {});
  moves.clear_to_end = expand_capability(*el, {});
  auto up = entry.string("cuu1");
  auto right = entry.string("cuf");
  // Both moves are kept or neither, which lets can_go_back_up test cursor_up alone. cursor_right
  // stays unexpanded because its column count is known only when a line is erased.
  if (up && right) {
    moves.cursor_up = expand_capability(*up, {});
    moves.cursor_right = *right;
  }
  return moves;
}

LineMoves ecma48_line_moves() { return {"\r", "\x1b[K", "\x1b[A", "\x1b[%p1%dC"}; }

std::optional<LineMoves> terminal_line_moves(const EnvLookup& env) {
  if (!env_text(env, "TERM")) {
    auto cursor = platform::open_stdout_console_cursor();
    if (!cursor) return std::nullopt;
    LineMoves moves;
    moves.console = std::move(cursor);
    return moves;
  }
  // An entry that loads but lacks cr or el ends the search here with no moves; the fallback below
  // is for a TERM whose entry does not load.
  if (auto entry = load_terminfo(env)) return line_moves(*entry);
  if (env_text(env, "MSYSCON") == std::optional<std::string>("mintty.exe")) {
    return ecma48_line_moves();
  }
  return std::nullopt;
}

std::string status_text(std::uint64_t done, std::uint64_t total, std::uint64_t failed,
                        std::chrono::steady_clock::duration elapsed,
                        const std::vector<std::string_view>& running, int width) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  std::string head = std::to_string(done) + " of " + std::to_string(total) + " done, " +
                     std::to_string(failed) + " failed, " + std::to_string(seconds) + "s";
  std::string out;
  // A width of 10 leaves room for 9 characters, "3 of 10 d"; a width of 1 or less gives an empty
  // text.
  std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
  room = append_cut(out, head, room);
  for (std::size_t i = 0; i < running.size() && room > 0; ++i) {
    room = append_cut(out, i == 0 ? ": " : ", ", room);
    room = append_cut(out, running[i], room);
  }
  return out;
}

StatusLine::StatusLine(Sink& inner, Options options)
    : inner_(inner), options_(std::move(options)) {}

StatusLine::~StatusLine() {
  stop_ticker();
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  (void)hide_locked();
}

platform::Status StatusLine::write(std::string_view bytes) {
  // The lock is held from the hiding to the end of the write, so the ticker cannot draw in
  // between.
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto s = hide_locked(); !s) return s;
  note_text_locked(bytes);
  return inner_.write(bytes);
}

platform::Status StatusLine::write_output(const CapturedOutput& output) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto s = hide_locked(); !s) return s;
  note_text_locked(output.view());
  return inner_.write_output(output);
}

platform::Status StatusLine::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inner_.flush();
}

platform::Status StatusLine::set_foreground(int color) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto s = hide_locked(); !s) return s;
  // Set once the line is hidden; draw_locked then refuses until reset, so the line does not take
  // on the report's colour.
  colored_ = true;
  return inner_.set_foreground(color);
}

platform::Status StatusLine::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  colored_ = false;
  return inner_.reset();
}

IoStatus StatusLine::begin_run(std::uint64_t test_count,
                               std::optional<std::uint64_t> /*shuffle_seed*/) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    start_ = std::chrono::steady_clock::now();
    total_ = test_count;
  }
  if (!options_.ticker) return {};
  // Without a thread the line still follows the events.
  auto started = platform::spawn_thread("status line", [this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // The wait releases the mutex, which lets the writer and the events in. stopping_ is tested
      // again afterwards because it may have been set meanwhile; an early wake does no harm, as
      // draw_locked keeps to the period itself.
      wake_.wait_for(lock, options_.period);
      if (!stopping_) draw_locked();
    }
  });
  if (started.ok()) ticker_ = std::move(started.value());
  return {};
}

IoStatus StatusLine::test_started(const TestDescriptor& desc) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The pointer is kept, and its name read at each drawing, until test_finished removes it by
  // address. The descriptor must therefore stay alive and be the same object in both events.
  running_.push_back(&desc);
  draw_locked();
  return {};
}

IoStatus StatusLine::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  if (test.outcome.is_failure()) ++failed_;
  const auto it = std::find(running_.begin(), running_.end(), test.desc);
  if (it != running_.end()) running_.erase(it);
  draw_locked();
  return {};
}

IoStatus StatusLine::end_run(const RunTally& /*tally*/) {
  stop_ticker();
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  if (auto s = hide_locked(); !s) return s;
  return inner_.flush();
}

void StatusLine::stop_ticker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without holding mutex_: the ticker needs the mutex to leave its wait and see stopping_,
  // so joining under the lock would deadlock.
  ticker_.join();
}

bool StatusLine::can_go_back_up() const {
  return options_.moves.console || !options_.moves.cursor_up.empty();
}

// Clears the status line first, then climbs to the half-written one. After "test a ... " (11
// columns) the ECMA-48 moves give "\r\x1b[K\x1b[A\x1b[11C"; the carriage return makes the move
// right count from column 0.
std::string StatusLine::erase_bytes_locked() const {
  std::string bytes = options_.moves.carriage_return + options_.moves.clear_to_end;
  if (below_partial_) {
    const std::array<int, 1> params{static_cast<int>(partial_column_)};
    bytes += options_.moves.cursor_up;
    bytes += expand_capability(options_.moves.cursor_right, params);
  }
  return bytes;
}

void StatusLine::publish_erase_locked() {
  if (!options_.moves.console) {
    const std::string bytes = erase_bytes_locked();
    // Leaves crash_column_ at -1, as hide_locked set it before the drawing, so the crash handler
    // does nothing.
    if (bytes.size() > crash_erase_.size()) return;  // never for a real terminal's moves
    std::copy(bytes.begin(), bytes.end(), crash_erase_.begin());
    crash_erase_size_.store(bytes.size());
  }
  // Stored last, since the handler tests it first: a value of 0 or more means the bytes and their
  // size are in place.
  crash_column_.store(below_partial_ ? static_cast<int>(partial_column_) : 0);
}

void StatusLine::erase_for_crash(void (*write_out)(std::string_view) noexcept) const noexcept {
  crashed_.store(true);
  // The exchange lets one call at most take away a given drawing; a second finds -1 and returns.
  const int column = crash_column_.exchange(-1);
  if (column < 0) return;
  if (const auto& console = options_.moves.console) {
    (void)console->to_line_start();
    (void)console->clear_to_end();
    if (column > 0) (void)console->up_to_column(column);
    return;
  }
  write_out(std::string_view(crash_erase_.data(), crash_erase_size_.load()));
}

platform::Status StatusLine::hide_locked() {
  if (!shown_) return {};
  // Cleared before the moves are sent, so a failed erase is not tried again by the next call.
  shown_ = false;
  // Gone before the bytes go out: a crash from now on must not take away
  // the report's text in its place.
  crash_column_.store(-1);
  if (const auto& console = options_.moves.console) {
    // The console moves its cursor at once: what was written goes first.
    if (auto s = inner_.flush(); !s) return s;
    (void)console->to_line_start();
    (void)console->clear_to_end();
    if (below_partial_) (void)console->up_to_column(static_cast<int>(partial_column_));
    return {};
  }
  return inner_.write(erase_bytes_locked());
}

void StatusLine::draw_locked() {
  if (ended_ || colored_ || crashed_.load()) return;
  const auto now = std::chrono::steady_clock::now();
  // A default last_draw_ means nothing was drawn yet, so the first drawing is not held back.
  // Returning before hide_locked leaves the older line on screen.
  if (last_draw_ != std::chrono::steady_clock::time_point{} && now - last_draw_ < options_.period) {
    return;
  }
  const int width = options_.width ? options_.width().value_or(kDefaultWidth) : kDefaultWidth;
  const bool partial = column_ > 0;
  if (partial &&
      (!plain_column_ || column_ + 1 >= static_cast<std::size_t>(width) || !can_go_back_up())) {
    return;
  }
  std::vector<std::string_view> names;
  names.reserve(running_.size());
  for (const TestDescriptor* desc : running_) names.push_back(desc->name);
  if (!hide_locked()) return;
  const std::string text = status_text(done_, total_, failed_, now - start_, names, width);
  // A failed drawing is left unreported: the writer's next write meets the
  // same fault and reports it.
  if (const auto& console = options_.moves.console) {
    if (partial && (!inner_.write("\n") || !inner_.flush() || !console->to_line_start())) return;
    if (!inner_.write(text) || !inner_.flush()) return;
    (void)console->to_line_start();
  } else {
    std::string bytes;
    // This newline goes straight to inner_, past note_text_locked, so column_ still tells where
    // the report's own text stopped.
    if (partial) bytes += "\n" + options_.moves.carriage_return;
    bytes += text;
    bytes += options_.moves.carriage_return;
    if (!inner_.write(bytes) || !inner_.flush()) return;
  }
  shown_ = true;
  below_partial_ = partial;
  partial_column_ = column_;
  last_draw_ = now;
  publish_erase_locked();
}

// Adds to the column across writes and restarts after the last newline: "ok\ntest a ... " leaves
// column_ at 11. Bytes are counted, so column_ equals the screen column only while plain_column_
// holds; one byte outside printable ASCII clears that until the next newline.
void StatusLine::note_text_locked(std::string_view bytes) {
  const std::size_t newline = bytes.rfind('\n');
  if (newline != std::string_view::npos) {
    bytes.remove_prefix(newline + 1);
    column_ = 0;
    plain_column_ = true;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) plain_column_ = false;
  }
  column_ += bytes.size();
}

}  // namespace runner
