#include "platform/pipe_wait.h"

#include <cerrno>

#include "platform/host_calls.h"
#include "platform/input_wait.h"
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
    const Readiness ready = wait_readable(handle, kLookAgainMs);
    if (!ready.ok()) return failing_with<TransferResult>(ready);
    // Emptied before the stop is looked at again: a signal after the look leaves a new byte.
    if (ready.signalled) drain_signal_wakeup();
    if (!ready.readable) continue;
    // Readable (bytes, the end, or an error the read gives): this read does not wait.
    const long got = host_calls.read(handle, buffer, count);
    if (got >= 0) return read_result(static_cast<std::size_t>(got));
    if (errno != EINTR && errno != EAGAIN) return read_result(0, errno);
  }
}

}  // namespace sndconv::platform
