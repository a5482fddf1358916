#pragma once
// Reading a pipe, a FIFO or a terminal, whose bytes may be long in coming: the wait ends as
// soon as the program is to stop, whichever thread the signal reached.

#include <cstddef>
#include <functional>

#include "platform/host_files.h"

namespace sndconv::platform {

// Up to `count` bytes, as many as have come once any have (0 at the end), waiting for them
// while `go_on` (asked again at each signal) says so; Interrupted once it does not. A FIFO
// whose writer has not come yet is waited for too.
TransferResult read_when_ready(Handle handle, char* buffer, std::size_t count,
                               const std::function<bool()>& go_on);

}  // namespace sndconv::platform
