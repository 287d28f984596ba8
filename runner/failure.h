// The runner's failure API in one include: the checks and require* helpers
// (runner/checks.h), failure notices and the backtrace setting
// (runner/notice.h), and the debug renderings of values in messages
// (runner/debug_render.h).
#pragma once

#include "platform/requires_cxx20.h"

#include "runner/checks.h"        // IWYU pragma: export
#include "runner/debug_render.h"  // IWYU pragma: export
#include "runner/notice.h"        // IWYU pragma: export
