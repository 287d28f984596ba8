// An in-memory Sink for the machine-readable writers' unit tests.
//
// It keeps every write as a separate piece, so a test can check that each
// report line was handed over in exactly one write, counts flushes, and can be
// told to fail from a given write on, to check that writers pass the first
// error back.
#pragma once

#include <string>
#include <vector>

#include "platform/error.h"
#include "runner/report/sink.h"

namespace runner::testing {

class RecordingSink : public Sink {
 public:
  platform::Status write(std::string_view bytes) override {
    if (fail_from_write_ >= 0 && static_cast<int>(writes.size()) >= fail_from_write_) {
      ++failed_writes;
      return platform::Error::of_kind(platform::ErrorKind::BrokenPipe);
    }
    writes.emplace_back(bytes);
    last_was_flushed_ = false;
    return {};
  }
  platform::Status flush() override {
    ++flushes;
    last_was_flushed_ = true;
    return {};
  }

  // Writes number `index` (0-based) and every later one fail with BrokenPipe.
  void fail_from_write(int index) { fail_from_write_ = index; }
  // Everything written, joined.
  std::string text() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
  // Whether the last successful write was followed by a flush.
  bool flushed() const { return last_was_flushed_; }

  std::vector<std::string> writes;
  int flushes = 0;
  int failed_writes = 0;

 private:
  int fail_from_write_ = -1;
  bool last_was_flushed_ = true;
};

}  // namespace runner::testing
