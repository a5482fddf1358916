#include "platform/pipe_wait.h"

#include <poll.h>

#include "platform/host_calls.h"

namespace sndconv::platform {

bool wait_until_readable(Handle handle, int milliseconds) {
  pollfd one{handle, POLLIN, 0};
  return host_calls.poll(&one, 1, milliseconds) > 0 && one.revents != 0;
}

}  // namespace sndconv::platform
