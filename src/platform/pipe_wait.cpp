#include "platform/pipe_wait.h"

#include <poll.h>

#include <cerrno>

#include "platform/host_calls.h"
#include "platform/signal_wakeup.h"

namespace sndconv::platform {

namespace {

// The signal wake-up is one pipe for every thread: one that empties it may take the byte
// another's wait was to see. That wait looks at the stop again after this long all the same.
constexpr int kLookAgainMs = 200;

TransferResult read_result(std::size_t count, int error_number = 0) {
  TransferResult result;
  result.count = count;
  if (error_number != 0) static_cast<HostStatus&>(result) = status_from_errno(error_number);
  return result;
}

}  // namespace

TransferResult read_when_ready(Handle handle, char* buffer, std::size_t count,
                               const std::function<bool()>& go_on) {
  for (;;) {
    if (!go_on()) {
      TransferResult interrupted;
      interrupted.condition = HostCondition::Interrupted;
      return interrupted;
    }
    const int wakeup = signal_wakeup_fd();
    pollfd waits[2] = {{handle, POLLIN, 0}, {wakeup, POLLIN, 0}};
    const int ready = host_calls.poll(waits, wakeup >= 0 ? 2 : 1, kLookAgainMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return read_result(0, errno);
    }
    // Emptied before the stop is looked at again: a signal after the look leaves a new byte.
    if (wakeup >= 0 && waits[1].revents != 0) drain_signal_wakeup();
    if (waits[0].revents == 0) continue;
    // Readable (bytes, the end, or an error the read gives): this read does not wait.
    const long got = host_calls.read(handle, buffer, count);
    if (got >= 0) return read_result(static_cast<std::size_t>(got));
    if (errno != EINTR && errno != EAGAIN) return read_result(0, errno);
  }
}

}  // namespace sndconv::platform
