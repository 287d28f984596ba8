// The host name: the system side is in the platform .inc.
#include "platform/host.h"

#if defined(_WIN32)
#include "platform/host_win32.inc"
#else
#include "platform/host_posix.inc"
#endif
