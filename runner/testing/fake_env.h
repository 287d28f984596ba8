// A fixed environment for the runner's unit tests, in place of the
// process's own.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/utf8.h"
#include "runner/env_lookup.h"

namespace runner::testing {

// Looks names up in `vars`. A value that is not valid UTF-8 reads as the
// system's would: not text, shown with U+FFFD.
inline EnvLookup fake_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> platform::EnvText {
    const auto it = vars.find(std::string(name));
    if (it == vars.end()) return {};
    if (!platform::is_valid_utf8(it->second)) {
      return {platform::EnvText::Kind::kNotText, platform::decode_utf8_lossy(it->second)};
    }
    return {platform::EnvText::Kind::kText, it->second};
  };
}

}  // namespace runner::testing
