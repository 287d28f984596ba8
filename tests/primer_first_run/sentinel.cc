/*
 * Seeds and reads back the sentinel, both through one path function, so writer and reader agree on
 * the place. A failed write ends the scenario; a failed read is just an empty value.
 */
#include "tests/primer_first_run/sentinel.h"

#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf8.h"
#include "runner/failure.h"

namespace primer {

std::string sentinel_path(const std::string& home) {
  return platform::join_path(home, "last-seen-version.json");
}

void write_sentinel_file(const std::string& home, std::string_view version) {
  const std::string content = "{\"version\":\"" + std::string(version) + "\"}";
  runner::require_ok(platform::write_file(sentinel_path(home), content));
}

MaybeText read_sentinel_file(const std::string& home) {
  platform::Result<std::string> content = platform::read_file(sentinel_path(home));
  // The content may be looked at only once the read is known to have succeeded.
  if (!content || !platform::is_valid_utf8(*content)) return std::nullopt;
  return std::move(content.value());
}

}  // namespace primer
