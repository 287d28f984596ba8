// The first include of every installed header: a translation unit compiled
// under a standard older than C++20 stops here, with one sentence that says
// so, instead of failing pages later inside a header on a concept or a
// std::source_location. MSVC keeps __cplusplus at 199711L unless told
// otherwise, so its own _MSVC_LANG is the standard there.
#pragma once

#if defined(_MSVC_LANG)
#define PLATFORM_CXX_STANDARD _MSVC_LANG
#elif defined(__cplusplus)
#define PLATFORM_CXX_STANDARD __cplusplus
#else
#define PLATFORM_CXX_STANDARD 0L
#endif

// Past C++17 rather than exactly 202002L: compilers that took -std=c++2a
// before C++20 was published report an earlier number, and they are let try.
#if PLATFORM_CXX_STANDARD <= 201703L
#error "The primer runner's headers need C++20 or later: compile with -std=c++20."
// GCC and Clang go on after #error and would bury the sentence above under
// the errors of every header that follows; a missing include ends the
// compilation at once.
#include <primer-runner-stops-here-below-cxx20>
#endif
#undef PLATFORM_CXX_STANDARD
