// Errors as values at the platform boundary.
//
// Every call into the operating system returns a `Status` or a `Result<T>`
// instead of throwing. An `Error` keeps what the caller needs to explain the
// failure: the system's code (when there is one), a kind name and a message.
// Its `render()` is the diagnostic form that reports and failure notices show:
//   Os { code: 2, kind: NotFound, message: "No such file or directory" }
//   Error { kind: AlreadyExists, message: "too many temporary files exist" }
//   Kind(BrokenPipe)
#pragma once

#include "platform/requires_cxx20.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

// What went wrong, in a form code can branch on. OS error codes map onto the
// first group; the rest name failures of our own.
enum class ErrorKind {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  BrokenPipe,
  WouldBlock,
  Interrupted,
  InvalidInput,
  NotADirectory,
  IsADirectory,
  DirectoryNotEmpty,
  ReadOnlyFilesystem,
  StorageFull,
  OutOfMemory,
  TimedOut,
  ConnectionReset,
  CrossesDevices,
  ExecutableFileBusy,
  FilesystemLoop,
  InvalidFilename,
  Unsupported,
  Closed,  // a stream written after it was closed
  Other,
  Uncategorized,  // an OS code with no kind of its own
};

// The kind's name as reports render it ("NotFound").
std::string_view kind_name(ErrorKind kind);
// Prints kind_name(kind); lets test frameworks show kinds by name.
std::ostream& operator<<(std::ostream& out, ErrorKind kind);

class Error {
 public:
  // An operating-system error: `code` is errno on POSIX, GetLastError() on
  // Windows. Kind and message are derived from the code.
  static Error os(int code);
  // An error of a kind with a fixed message of our own.
  static Error custom(ErrorKind kind, std::string message);
  // An error that carries only a kind.
  static Error of_kind(ErrorKind kind);

  // The diagnostic form (see above).
  std::string render() const;
  // The plain text: for an OS error "message (os error N)", else the message
  // (or the kind when there is none).
  std::string plain() const;

  std::optional<int> code() const { return code_; }
  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

  // Adds context in front of the message, e.g. the call or path that failed:
  // "posix_spawn: No such file or directory". Keeps code and kind.
  Error with_context(const std::string& context) const;

 private:
  Error(std::optional<int> code, ErrorKind kind, std::string message)
      : code_(code), kind_(kind), message_(std::move(message)) {}
  std::optional<int> code_;
  ErrorKind kind_;
  std::string message_;
};

// The kind of an OS error code (NotFound, PermissionDenied, ...), and the
// system's message text for it. Implemented per platform.
ErrorKind error_kind_of(int code);
std::string error_message(int code);
// The calling thread's last OS error code (errno / GetLastError()).
int last_error_code();

// Either a value or an Error. Dropping one unread is a compile error: a
// caller that means to ignore a failure says so with a cast to void.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : v_(std::move(error)) {}  // NOLINT
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Success, or an Error. Like Result, not to be dropped unread.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace platform
