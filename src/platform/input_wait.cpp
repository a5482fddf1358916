#include "platform/input_wait.h"

#include <poll.h>

#include <cerrno>

#include "platform/host_calls.h"
#include "platform/signal_wakeup.h"

namespace sndconv::platform {

Readiness wait_readable(Handle handle, int timeout_ms) {
  Readiness readiness;
  const int wakeup = signal_wakeup_fd();
  pollfd waits[2] = {{handle, POLLIN, 0}, {wakeup, POLLIN, 0}};
  const int ready = host_calls.poll(waits, wakeup >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) {
      readiness.signalled = true;
    } else {
      static_cast<HostStatus&>(readiness) = status_from_errno(errno);
    }
    return readiness;
  }
  readiness.readable = waits[0].revents != 0;
  readiness.signalled = wakeup >= 0 && waits[1].revents != 0;
  return readiness;
}

}  // namespace sndconv::platform
