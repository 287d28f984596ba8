// Holding the process's standard output and standard error streams.
//
// While a StreamLock exists, no other thread can write through stdout or
// stderr (C stdio, and the C++ streams on top of them); the holder can still
// write, since the locks count recursion. Used when a dying thread's captured
// output and its notice must reach the streams without anything in between.
#pragma once

#include "platform/requires_cxx20.h"

namespace platform {

class StreamLock {
 public:
  StreamLock();   // blocks until both streams are free
  ~StreamLock();  // releases them in reverse order
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;
};

}  // namespace platform
