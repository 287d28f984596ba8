#include "platform/file.h"

#include <new>

#include "platform/path.h"

namespace platform {
namespace {

Error not_a_regular_file(const std::string& path) {
  return Error::custom(ErrorKind::InvalidInput, "not a regular file: " + path);
}

// What remove_tree answers for a tree holding a mount it left alone.
Error mount_point_left(const std::string& path) {
  return Error::custom(ErrorKind::CrossesDevices,
                       "a mount point was left in place, neither entered nor unmounted: " + path);
}

// The whole content behind `read_some` (bytes read into the buffer, 0 at the
// end, -1 on an error, which `read_error` then describes). More than
// `max_size` bytes, or than memory can hold, is an error too, not an
// exception.
template <typename ReadSome, typename ReadError>
Result<std::string> read_whole(const std::string& path, std::size_t max_size, ReadSome read_some,
                               ReadError read_error) {
  std::string out;
  char buf[16384];
  try {
    for (;;) {
      const std::ptrdiff_t n = read_some(buf, sizeof buf);
      if (n < 0) return read_error();
      if (n == 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > max_size) {
        return Error::custom(ErrorKind::InvalidInput,
                             "larger than " + std::to_string(max_size) + " bytes: " + path);
      }
    }
  } catch (const std::bad_alloc&) {
    return Error::custom(ErrorKind::OutOfMemory, "file too large to hold in memory: " + path);
  }
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/file_win32.inc"
#else
#include "platform/file_posix.inc"
#endif
