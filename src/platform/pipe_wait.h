#pragma once
// Waiting for a pipe's first bytes in short steps, so that whoever waits can look for a stop
// between them.

#include "platform/host_files.h"

namespace sndconv::platform {

// True once `handle` has something to read (bytes, its end, or an error); false when
// `milliseconds` have passed or a signal came first.
bool wait_until_readable(Handle handle, int milliseconds);

}  // namespace sndconv::platform
