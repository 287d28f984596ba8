/*
 * Validates a captured output's bytes on first request and keeps any decoded replacement beside
 * them.
 */
#include "runner/captured_output.h"

#include "platform/utf8.h"

namespace runner {

CapturedOutput CapturedOutput::as_text() const {
  if (!bytes_) return *this;
  std::call_once(bytes_->judged, [this] {
    if (platform::is_valid_utf8(bytes_->bytes)) return;
    auto decoded = std::make_shared<const Shared>(platform::decode_utf8_lossy(bytes_->bytes));
    std::call_once(decoded->judged, [] {});  // well-formed by making
    bytes_->shown = std::move(decoded);
  });
  // No lock is needed: once call_once has returned, its write to `shown` is visible here.
  if (!bytes_->shown) return *this;
  CapturedOutput text;
  text.bytes_ = bytes_->shown;
  return text;
}

}  // namespace runner
