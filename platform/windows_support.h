// The one header that includes <windows.h>, with the macros that keep it small
// and free of min/max macros. Only platform/*_win32.inc files include it.
#pragma once

#include "platform/requires_cxx20.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Owns one handle and closes it on every path. Both null and
// INVALID_HANDLE_VALUE own nothing: Windows calls fail with either.
// Movable, not copyable.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ScopedHandle(ScopedHandle&& other) noexcept : h_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() { reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  // Closes what is owned and takes `h` instead.
  void reset(HANDLE h = nullptr) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  // Gives up ownership without closing.
  HANDLE release() { return std::exchange(h_, nullptr); }

 private:
  HANDLE h_ = nullptr;
};

// What a thread keeps of its stack for the crash handler (crash.h): Windows
// runs the unhandled-exception filter on the faulting thread's own stack, and
// after EXCEPTION_STACK_OVERFLOW that stack has only this guarantee left.
// Under Wine the exception's dispatch and the runner's handler (notice,
// endings, the report file's rename) took about 7 KiB, and the death test in
// crash_test_win32.inc, which raises the overflow where the kept part begins,
// fails below 16 KiB; 64 KiB, the size of a POSIX thread's signal stack,
// leaves room for what Windows' own calls take where Wine's take less.
inline constexpr ULONG kCrashStackGuarantee = 64 * 1024;

// Keeps kCrashStackGuarantee of the calling thread's stack for the handler of
// its stack overflow (SetThreadStackGuarantee, which never shrinks what a
// thread keeps). False when the stack is too small to keep that much; the
// thread then runs as before, and an overflow on it may end the process
// before the handler has written anything. Called by every thread that
// spawn_thread starts and by the thread that installs the crash handler.
inline bool keep_crash_stack() {
  ULONG size = kCrashStackGuarantee;
  return SetThreadStackGuarantee(&size) != 0;
}

// UTF-8 to UTF-16 for the wide Windows calls; ill-formed input becomes U+FFFD.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One ReadFile into `buffer`: bytes read, 0 at the end (a pipe whose writer
// closed ends there too), -1 on an error (GetLastError tells which).
inline std::ptrdiff_t read_handle(HANDLE handle, char* buffer, std::size_t size) {
  DWORD n = 0;
  const DWORD ask = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (ReadFile(handle, buffer, ask, &n, nullptr)) return n;
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

// UTF-16 to UTF-8; `ok` (when given) is cleared for unpaired surrogates.
inline std::string narrow(std::wstring_view utf16, bool* ok = nullptr) {
  if (ok) *ok = true;
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                                    static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (n == 0) {
    if (ok) *ok = false;
    const int m = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), m,
                        nullptr, nullptr);
    return out;
  }
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), static_cast<int>(utf16.size()),
                      out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace platform
