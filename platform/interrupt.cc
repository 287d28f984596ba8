// Interrupt watching: the system side is in the platform .inc.
#include "platform/interrupt.h"

#include "platform/process.h"

#if defined(_WIN32)
#include "platform/interrupt_win32.inc"
#else
#include "platform/interrupt_posix.inc"
#endif
