#include "platform/file.h"

#include "platform/path.h"

#if defined(_WIN32)
#include "platform/file_win32.inc"
#else
#include "platform/file_posix.inc"
#endif
