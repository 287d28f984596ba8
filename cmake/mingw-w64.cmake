# Cross-compiling for 64-bit Windows with mingw-w64 (POSIX threads flavour, for
# std::thread), running the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Wine runs with address-space randomisation off. This Wine has no preloader
# to reserve the fixed Windows areas before anything else is mapped, and the
# kernel places a program's heap anywhere in the gigabyte above the loader:
# about once in two thousand starts it covers the shared user data page at
# 0x7ffe0000, and the program ends at start-up with status 1 and, under
# WINEDEBUG=-all, no word ("failed to map the shared user data"). Without
# randomisation every start has the same layout. The setting is inherited,
# so the programs the tests start are covered too.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch --addr-no-randomize wine)
# The runtime DLLs are linked in, so the .exe files run under Wine as they are.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
