// The one header that includes <windows.h>, with the macros that keep it small
// and free of min/max macros. Only platform/*_win32.inc files include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
