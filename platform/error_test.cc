/*
 * Pins the text and the classification of errors, in four independent tests. Two of them walk a
 * table of hand-written expectations, one for whole errors and one for kind names. The other two
 * provoke real file system failures, so the codes and kinds come from the running system. Expected
 * strings are spelled out or assembled here from parts, so a change of wording on the library side
 * shows up as a mismatch.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/test_scratch_dir.h"

namespace platform {
namespace {

// Reports and failure notices show these forms; goldens hold them byte for
// byte, so each shape is pinned here, escapes included.
TEST(ErrorRender, EachShapeByteForByte) {
  struct Case {
    const char* what;
    Error error;
    std::string_view render;
    std::string_view plain;
  };
  const Case kCases[] = {
      {"kind and message", Error::custom(ErrorKind::InvalidInput, "not a regular file: /x"),
       "Error { kind: InvalidInput, message: \"not a regular file: /x\" }",
       "not a regular file: /x"},
      {"kind alone", Error::of_kind(ErrorKind::BrokenPipe), "Kind(BrokenPipe)", "BrokenPipe"},
      {"a kind of our own", Error::of_kind(ErrorKind::Closed), "Kind(Closed)", "Closed"},
      {"context in front", Error::custom(ErrorKind::Other, "gone").with_context("/h"),
       "Error { kind: Other, message: \"/h: gone\" }", "/h: gone"},
      {"escapes keep one line", Error::custom(ErrorKind::AlreadyExists, "a\"b\\c\nd\te\x01"),
       "Error { kind: AlreadyExists, message: \"a\\\"b\\\\c\\nd\\te\\u{1}\" }",
       "a\"b\\c\nd\te\x01"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error.render(), c.render);
    EXPECT_EQ(c.error.plain(), c.plain);
    // None of these errors is built from a system code, so code() must be empty rather than hold a
    // zero.
    EXPECT_FALSE(c.error.code().has_value());
  }
}

// An OS error keeps its code and the system's text; context goes in front of
// the text, never in place of code or kind.
TEST(ErrorRender, OsErrorsCarryCodeKindAndSystemText) {
  // The parent directory is missing too, so the open fails inside the system and yields a genuine
  // code.
  const auto missing = read_file(join_path(system_temp_dir(), "no-such-dir-for-error-test/f"));
  ASSERT_FALSE(missing.ok());
  const Error& e = missing.error();
  ASSERT_TRUE(e.code().has_value());
  EXPECT_EQ(e.kind(), ErrorKind::NotFound);
  // The wording differs between systems, so the expected text is looked up from the code instead
  // of written out.
  const std::string text = error_message(*e.code());
  const std::string code = std::to_string(*e.code());
  // Rebuilt from the code alone, which keeps any context read_file added out of the exact
  // comparisons. With code 2 and text T, plain gives "T (os error 2)", and "open: T (os error 2)"
  // once tagged.
  const Error bare = Error::os(*e.code());
  EXPECT_EQ(bare.render(), "Os { code: " + code + ", kind: NotFound, message: \"" + text + "\" }");
  EXPECT_EQ(bare.plain(), text + " (os error " + code + ")");
  const Error tagged = bare.with_context("open");
  EXPECT_EQ(tagged.code(), bare.code());
  EXPECT_EQ(tagged.kind(), ErrorKind::NotFound);
  EXPECT_EQ(tagged.plain(), "open: " + text + " (os error " + code + ")");
}

// Failures the system reports map to kinds callers branch on.
TEST(ErrorKindOf, SystemFailuresMapToTheirKinds) {
  const TestScratchDir scratch;
  const std::string& dir = scratch.path();
  // The scratch directory already exists, so exclusive creation has to collide with it.
  const Status again = create_directory_exclusive(dir);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind(), ErrorKind::AlreadyExists);
  const Status missing = remove_tree(join_path(dir, "missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  // A code with no mapping falls back to Uncategorized instead of borrowing a neighbouring kind.
  EXPECT_EQ(error_kind_of(0x7fff'fff0), ErrorKind::Uncategorized);
}

// Reports show kinds by these names; a name out of step with its kind would
// change every golden that holds it.
TEST(ErrorKindName, EachKindRendersUnderItsOwnName) {
  struct Case {
    ErrorKind kind;
    std::string_view name;
  };
  // Kept by hand: a kind added to ErrorKind is checked only once it has a row here.
  constexpr Case kCases[] = {
      {ErrorKind::NotFound, "NotFound"},
      {ErrorKind::PermissionDenied, "PermissionDenied"},
      {ErrorKind::AlreadyExists, "AlreadyExists"},
      {ErrorKind::BrokenPipe, "BrokenPipe"},
      {ErrorKind::WouldBlock, "WouldBlock"},
      {ErrorKind::Interrupted, "Interrupted"},
      {ErrorKind::InvalidInput, "InvalidInput"},
      {ErrorKind::NotADirectory, "NotADirectory"},
      {ErrorKind::IsADirectory, "IsADirectory"},
      {ErrorKind::DirectoryNotEmpty, "DirectoryNotEmpty"},
      {ErrorKind::ReadOnlyFilesystem, "ReadOnlyFilesystem"},
      {ErrorKind::StorageFull, "StorageFull"},
      {ErrorKind::OutOfMemory, "OutOfMemory"},
      {ErrorKind::TimedOut, "TimedOut"},
      {ErrorKind::ConnectionReset, "ConnectionReset"},
      {ErrorKind::CrossesDevices, "CrossesDevices"},
      {ErrorKind::ExecutableFileBusy, "ExecutableFileBusy"},
      {ErrorKind::FilesystemLoop, "FilesystemLoop"},
      {ErrorKind::InvalidFilename, "InvalidFilename"},
      {ErrorKind::Unsupported, "Unsupported"},
      {ErrorKind::Closed, "Closed"},
      {ErrorKind::Other, "Other"},
      {ErrorKind::Uncategorized, "Uncategorized"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Error::of_kind(c.kind).render(), "Kind(" + std::string(c.name) + ")");
    // A fresh stream for each row, since a shared one would pile the names up. Streaming gives the
    // bare name, without the Kind(...) wrapper that render adds.
    std::ostringstream printed;
    printed << c.kind;
    EXPECT_EQ(printed.str(), c.name);
  }
}

}  // namespace
}  // namespace platform
