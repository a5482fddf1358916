/*
 * Answers questions about inherited descriptors and the terminal by querying the host without
 * changing anything; a failed query gives the cautious answer: not seekable, not a terminal, no
 * width, not open.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/host_calls.h"

namespace sndconv::platform {

DescriptorPlace examine_descriptor(Handle handle) {
  DescriptorPlace place;
  struct stat status {};
  if (host_calls.fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return place;
  const int flags = host_calls.fcntl(handle, F_GETFL, 0);
  // Appending writes go to the end whatever the offset: the header could not be put back.
  if (flags < 0 || (flags & O_APPEND) != 0) return place;
  // Moving by 0 from the current place only reads the offset. It need not be 0: if an earlier
  // command wrote 10 bytes through the same open file, start is 10.
  const off_t start = host_calls.lseek(handle, 0, SEEK_CUR);
  if (start < 0) return place;
  place.seekable = true;
  place.start = static_cast<std::int64_t>(start);
  return place;
}

bool is_terminal(Handle handle) { return host_calls.isatty(handle) == 1; }

bool standard_error_is_terminal() { return is_terminal(STDERR_FILENO); }

bool terminal_is_dumb() {
  const char* term = host_calls.getenv("TERM");
  return term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
}

std::optional<int> standard_error_columns() {
  winsize size{};
  // A terminal whose size was never set succeeds with 0 columns, which is no usable width.
  if (host_calls.ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return static_cast<int>(size.ws_col);
}

bool is_open_handle(Handle handle) { return host_calls.fcntl(handle, F_GETFD, 0) >= 0; }

bool is_open_for_writing(Handle handle) {
  const int flags = host_calls.fcntl(handle, F_GETFL, 0);
  // O_RDONLY is 0, so the access mode must be masked out and compared, not tested as a bit.
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace sndconv::platform
