// Files and directories: whole-file reads and writes, existence tests,
// exclusive directory creation, tree removal that never leaves the tree, the
// system's temporary directory and the system's random source.
//
// Paths are UTF-8 text with the platform's separator. Every failure comes
// back as an `Error` naming the call and the path, never as an exception.
// The suite's temporary homes, its sentinel file and the fake product use
// these.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// The whole content of the regular file at `path` (following symbolic
// links). Fails when it cannot be opened or read (missing, access denied),
// when something else is there (a directory, a FIFO, a device: kind
// InvalidInput; never waits for a FIFO's writer), when it holds more than
// `max_size` bytes (kind InvalidInput; no more than that plus one block is
// read), and when it is larger than memory can hold.
Result<std::string> read_file(const std::string& path,
                              std::size_t max_size = std::numeric_limits<std::size_t>::max());

// What a path leads to, following symbolic links.
enum class PathKind {
  kMissing,    // nothing, a dangling link, or nothing we may look at
  kDirectory,  // a directory
  kRegular,    // a regular file
  kOther,      // a FIFO, a device, a socket
};
// What `path` leads to, following symbolic links. Never opens a file for
// reading, so a FIFO does not block it.
PathKind path_kind(const std::string& path);

// Creates the file at `path` or truncates it, and writes `bytes`. The parent
// directory must exist. Fails for a directory at that path.
Status write_file(const std::string& path, std::string_view bytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`,
// so that readers see either the old or the new content, never a torn file.
Status replace_file(const std::string& path, std::string_view bytes);

// Whether anything the file system resolves is at `path` (a dangling
// symbolic link counts as existing: something is there).
bool path_exists(const std::string& path);

// Whether `path` names a regular file (following symbolic links). Fails with
// the system's error (NotFound, ...) or with kind InvalidInput when something
// other than a regular file is there; the error names the path.
Status check_regular_file(const std::string& path);

// Creates exactly the directory `path`, readable only by its owner (0700 on
// POSIX). Fails with kind AlreadyExists when anything is there already; no
// parent directories are created.
Status create_directory_exclusive(const std::string& path);

// Renames the file or directory `from` to `to`, which must not exist yet:
// kind AlreadyExists when anything is there, as create_directory_exclusive
// would say, and nothing moves. Where the system cannot promise that (a
// file system without the check), an error, and nothing moves either.
Status rename_exclusive(const std::string& from, const std::string& to);

// Whether `path` itself (not a link's target) is an empty directory that
// create_directory_exclusive could have made just now: this user's, usable
// by its owner alone, and no mount point. Such a directory can be handed on
// as a new one. Always false on Windows, whose directories are not checked
// so (their access lists would have to be).
bool is_pristine_private_directory(const std::string& path);

// Creates the directory `path` if it is missing (default permissions).
Status create_directory(const std::string& path);

// Removes `path` and, for a directory, everything below it. A symbolic link
// (or junction) is removed itself and never followed, so a link planted in
// the tree that points elsewhere leaves its target untouched, even one that
// a running process swaps in for a directory while the removal goes on:
// every directory is opened relative to its parent's descriptor or handle,
// never through a path resolved again. Any depth, with a bounded number of
// descriptors. Entries made read-only by their owner go too, as do
// directories it made unreadable. A mount inside the tree (a directory or
// file where another file system, or a bind mount, is attached; on Windows a
// volume mount point) is never entered and never unmounted: it stays with
// the directories above it, everything else goes, and the answer is an
// error of kind CrossesDevices naming the first such mount point; so is
// `path` itself being such a mount. Out of descriptors, an empty directory
// still goes, as a plain rmdir would remove it. Best effort: removes what
// it can; ok when `path` is gone, else the first error met, naming the
// entry.
Status remove_tree(const std::string& path);

// Creates a symbolic link at `link` that points to `target`.
Status create_symlink(const std::string& target, const std::string& link);

// Takes write permission away from the file or directory at `path` (every
// write bit on POSIX; the read-only attribute on Windows).
Status make_read_only(const std::string& path);

// Creates a FIFO (named pipe) at `path`. Kind Unsupported on Windows, whose
// named pipes live outside the file system.
Status create_fifo(const std::string& path);

// Creates the file at `path` empty if it is missing, and sets its
// modification time to now either way; its content stays. Never waits: on
// POSIX a FIFO that no process reads is refused (WouldBlock, naming the
// path), as is a block device. Used to tell a calling build tool that the
// runner understood its request.
Status touch_file(const std::string& path);

// The system's temporary directory: TMPDIR (POSIX) or GetTempPathW
// (Windows), "/tmp" when unset. May be relative; see make_absolute().
std::string system_temp_dir();

// `path` made absolute against the current working directory when relative.
Result<std::string> make_absolute(const std::string& path);

// Makes `path` the process's working directory (for every thread). Errors:
// the OS error, naming the path.
Status set_working_directory(const std::string& path);

// Fills `out` with `size` bytes from the system's random source (getrandom,
// BCryptGenRandom). Fails when the source does not answer.
Status os_random_bytes(void* out, std::size_t size);

}  // namespace platform
