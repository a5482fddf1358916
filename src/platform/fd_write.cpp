/*
 * Reduces write_file's result to success or failure, dropping the count.
 */
#include "platform/fd_write.h"

#include "platform/host_files.h"

namespace sndconv::platform {

bool write_all(int fd, std::string_view bytes) { return write_file(fd, bytes).ok(); }

}  // namespace sndconv::platform
