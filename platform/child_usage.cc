#include "platform/child_usage.h"

#if defined(_WIN32)
#include "platform/child_usage_win32.inc"
#else
#include "platform/child_usage_posix.inc"
#endif
