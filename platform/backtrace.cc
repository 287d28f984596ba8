#include "platform/backtrace.h"

namespace platform {

std::vector<std::string> stack_frames(bool /*full*/) { return {}; }

}  // namespace platform
