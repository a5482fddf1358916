#pragma once
// The one wait for input that may be long in coming (a pipe's or a FIFO's bytes, a key): in
// poll(), on the descriptor and on the signal wake-up pipe together, so that a signal ends
// the wait at once and the CPU is never used meanwhile. Only the platform's own files use it.

#include "platform/host_files.h"

namespace sndconv::platform {

// What ended a wait: its status is a failure of poll() itself only.
struct Readiness : HostStatus {
  bool readable = false;   // a read of the handle does not wait (bytes, the end, or its error)
  bool signalled = false;  // a handler has run or recorded a signal (the wake-up pipe is left
                           // as it is: its reader empties it before it looks at the flags)
};

// Waits until `handle` can be read, a signal comes, or `timeout_ms` (-1: no limit) has passed;
// neither flag set means the time was up.
Readiness wait_readable(Handle handle, int timeout_ms);

}  // namespace sndconv::platform
