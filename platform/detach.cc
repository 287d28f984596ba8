#include "platform/detach.h"

#if defined(_WIN32)
#include "platform/detach_win32.inc"
#else
#include "platform/detach_posix.inc"
#endif
