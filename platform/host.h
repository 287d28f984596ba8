// The machine a run happens on, as reports name it.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>

namespace platform {

// The machine's host name (POSIX gethostname; Windows the DNS host name), in
// UTF-8. Empty when the system does not say.
std::string host_name();

}  // namespace platform
