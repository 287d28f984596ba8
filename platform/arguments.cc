#include "platform/arguments.h"

#if defined(_WIN32)
#include "platform/arguments_win32.inc"
#else
#include "platform/arguments_posix.inc"
#endif
