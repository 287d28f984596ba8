// Per-test capture: a thread-local destination behind std::cout and std::cerr.
#include "runner/capture.h"

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <utility>

#include "runner/test_context.h"

namespace runner {
namespace {

// The calling thread's buffer, or null; not shared, for the writes.
CaptureBuffer* thread_capture() {
  const TestContext* context = current_test_context();
  return context ? context->capture.get() : nullptr;
}

// Sends each write to the writing thread's capture buffer, or to the C stream
// underneath when that thread captures nothing. Unbuffered on purpose: a
// buffer here would be shared by every thread.
class CaptureStreamBuf : public std::streambuf {
 public:
  explicit CaptureStreamBuf(std::FILE* fallback) : fallback_(fallback) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    write({s, static_cast<std::size_t>(n)});
    return n;
  }
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    write({&c, 1});
    return ch;
  }
  int sync() override {
    if (!thread_capture()) std::fflush(fallback_);
    return 0;
  }

 private:
  void write(std::string_view bytes) {
    if (CaptureBuffer* capture = thread_capture()) {
      capture->append(bytes);
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), fallback_);
    }
  }
  std::FILE* fallback_;
};

void write_or_fallback(std::string_view text, std::FILE* fallback) {
  if (write_to_capture(text)) return;
  std::fwrite(text.data(), 1, text.size(), fallback);
  std::fflush(fallback);
}

}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.append(bytes);
}

void CaptureBuffer::append(std::span<const TextPiece> pieces) {
  std::size_t size = 0;
  // Sizes are summed before any piece is moved, since handing over empties the source, and before
  // locking, which shortens the hold.
  for (const TextPiece& piece : pieces) size += piece.text.size();
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.reserve(bytes_.size() + size);
  for (const TextPiece& piece : pieces) {
    if (piece.handed) {
      piece.handed->move_into(bytes_);
    } else {
      bytes_.append(piece.text);
    }
  }
}

std::string CaptureBuffer::take_copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

std::string CaptureBuffer::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The exchange guarantees an empty string afterwards; a plain move would leave the contents
  // unspecified.
  return std::exchange(bytes_, std::string());
}

void CaptureBuffer::write_when_free(void (*write)(std::string_view) noexcept) const noexcept {
  // The signal may have interrupted the very thread that holds this mutex, so waiting for it could
  // hang the dying process.
  if (!mutex_.try_lock()) return;
  write(bytes_);
  mutex_.unlock();
}

std::shared_ptr<CaptureBuffer> current_capture() {
  const TestContext* context = current_test_context();
  return context ? context->capture : nullptr;
}

void install_stream_capture() {
  // Never destroyed: the standard streams flush through them at exit, after
  // every static object of ours is gone.
  static CaptureStreamBuf* const out_buf = new CaptureStreamBuf(stdout);
  static CaptureStreamBuf* const err_buf = new CaptureStreamBuf(stderr);
  // Pushes out text still pending in the old stream buffers before they are replaced, so it
  // precedes later output.
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(out_buf);
  std::cerr.rdbuf(err_buf);
}

bool write_to_capture(std::string_view text) {
  CaptureBuffer* capture = thread_capture();
  if (!capture) return false;
  capture->append(text);
  return true;
}

bool write_to_capture(std::span<const TextPiece> pieces) {
  CaptureBuffer* capture = thread_capture();
  if (!capture) return false;
  capture->append(pieces);
  return true;
}

void print(std::string_view text) { write_or_fallback(text, stdout); }
void eprint(std::string_view text) { write_or_fallback(text, stderr); }

}  // namespace runner
