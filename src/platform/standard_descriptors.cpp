#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_calls.h"

namespace sndconv::platform {

void ensure_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (host_calls.fcntl(fd, F_GETFD, 0) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one.
    const int opened = host_calls.open("/dev/null", O_RDWR, 0);
    if (opened >= 0 && opened != fd) host_calls.close(opened);
  }
}

}  // namespace sndconv::platform
