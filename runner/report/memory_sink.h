// An in-memory Sink for tests of the report formats.
//
// It records the bytes written and shows colour calls inline as markers:
// set_foreground(1) appends "<fg1>", reset appends "<reset>", so a test can
// compare a coloured report as one string. It can be told to fail: after a
// given number of successful calls every call fails with a BrokenPipe error,
// and it counts the calls a writer still makes after the first failure (a
// writer must make none). `unflushed()` tells whether bytes were written since
// the last flush (every piece of a report must end with a flush).
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/report/sink.h"

namespace runner {

class MemorySink : public Sink {
 public:
  // `color`: whether the sink claims to support colour.
  explicit MemorySink(bool color = false) : color_(color) {}

  // The first `calls` calls (writes, flushes and colour calls) succeed, every
  // later one fails.
  void fail_after(std::size_t calls) { fail_after_ = calls; }

  platform::Status write(std::string_view bytes) override {
    if (auto s = step(); !s) return s;
    text_ += bytes;
    if (!bytes.empty()) unflushed_ = true;
    return {};
  }
  platform::Status flush() override {
    if (auto s = step(); !s) return s;
    unflushed_ = false;
    ++flushes_;
    return {};
  }
  bool supports_color() const override { return color_; }
  platform::Status set_foreground(int color) override {
    if (auto s = step(); !s) return s;
    text_ += "<fg" + std::to_string(color) + ">";
    return {};
  }
  platform::Status reset() override {
    if (auto s = step(); !s) return s;
    text_ += "<reset>";
    return {};
  }

  // Everything written, with colour markers.
  const std::string& text() const { return text_; }
  // Forgets what was written (the failure settings stay).
  void clear() { text_.clear(); }
  bool unflushed() const { return unflushed_; }
  std::size_t flushes() const { return flushes_; }
  // Calls made so far, failed ones included.
  std::size_t calls() const { return calls_; }
  // Calls made after the first failed one.
  std::size_t calls_after_failure() const { return calls_after_failure_; }
  bool failed() const { return failed_; }

  // The error that a failing call returns.
  static platform::Error failure() {
    return platform::Error::of_kind(platform::ErrorKind::BrokenPipe);
  }

 private:
  platform::Status step() {
    ++calls_;
    if (failed_) ++calls_after_failure_;
    if (fail_after_ && calls_ > *fail_after_) {
      failed_ = true;
      return failure();
    }
    return {};
  }

  bool color_;
  std::optional<std::size_t> fail_after_;
  std::string text_;
  bool unflushed_ = false;
  bool failed_ = false;
  std::size_t flushes_ = 0;
  std::size_t calls_ = 0;
  std::size_t calls_after_failure_ = 0;
};

}  // namespace runner
