#include "platform/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sndconv::platform {

namespace {

std::string reason(int error_number) { return std::strerror(error_number); }

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t created_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

TemporaryFile create_temporary_beside(const std::string& final_path) {
  TemporaryFile file;
  std::string pattern = directory_of(final_path) + "/.sndconv-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    file.error = reason(errno);
    return file;
  }
  // mkstemp makes the file private; the finished output gets the mode of any created file.
  ::fchmod(fd, created_file_mode());
  file.path = pattern;
  file.handle = fd;
  return file;
}

std::string write_bytes_at(Handle handle, std::int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = offset < 0 ? ::write(handle, bytes.data(), bytes.size())
                                       : ::pwrite(handle, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return reason(errno);
    }
    if (written == 0) return reason(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (offset >= 0) offset += written;
  }
  return {};
}

std::string write_all_bytes(Handle handle, std::string_view bytes) {
  return write_bytes_at(handle, -1, bytes);
}

std::string close_handle(Handle handle) {
  if (::close(handle) != 0 && errno != EINTR) return reason(errno);
  return {};
}

std::string link_into_place(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return reason(errno);
  ::unlink(from.c_str());
  return {};
}

std::string rename_into_place(const std::string& from, const std::string& to, bool replace) {
  const unsigned int flags = replace ? 0U : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return {};
  // Some file systems (NFS, many FUSE ones) know no rename that refuses to replace; a hard
  // link refuses an existing name just as well.
  if (!replace && (errno == EINVAL || errno == ENOSYS)) return link_into_place(from, to);
  return reason(errno);
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

std::optional<std::string> unreadable_reason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reason(errno);
  struct stat status {};
  const bool directory = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  if (directory) return reason(EISDIR);
  return std::nullopt;
}

bool path_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

bool is_directory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace sndconv::platform
