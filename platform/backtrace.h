// Stack frames of the calling thread, for failure notices.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One line per frame, innermost first, each formatted for reading (index,
// function, and file:line where the system can tell). With `full` false the
// frames of the runner's own machinery are left out.
std::vector<std::string> stack_frames(bool full);

}  // namespace platform
