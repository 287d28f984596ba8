#include "platform/forked_run.h"

#if defined(_WIN32)
#include "platform/forked_run_win32.inc"
#else
#include "platform/forked_run_posix.inc"
#endif
