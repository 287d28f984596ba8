#include "platform/stream_lock.h"

#include <cstdio>

#if defined(_WIN32)
#include "platform/stream_lock_win32.inc"
#else
#include "platform/stream_lock_posix.inc"
#endif
