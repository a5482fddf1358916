#include "platform/fd_write.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signal_wakeup.h"

namespace sndconv::platform {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (write_given_up(fd)) return false;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace sndconv::platform
