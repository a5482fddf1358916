/*
 * Opens, reads, writes, measures and names files for the rest of the program, turning the host's
 * error numbers into conditions. Calls go through the replaceable host_calls table, and a failure
 * keeps both its condition and the error number, from which host_text later makes words. Transfers
 * begin again after an interruption, unless a termination signal is pending: then they stop as
 * Interrupted and report how many bytes got through. Handles are plain descriptors that the caller
 * closes; only a failed open closes its own.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/host_calls.h"
#include "platform/signal_wakeup.h"
#include "platform/signals.h"

namespace sndconv::platform {

static_assert(sizeof(off_t) >= 8, "file positions need 64 bits");

namespace {

// The one place where host error numbers become conditions.
HostCondition condition_from_errno(int error) {
  // Several numbers share a condition, so callers that need the exact cause must look at the error
  // number kept beside it. EISDIR counts as NotPermitted, which is how open_file refuses a
  // directory.
  switch (error) {
    case 0:
      return HostCondition::None;
    case ENOENT:
      return HostCondition::NoSuchFile;
    case ENOTDIR:
      return HostCondition::NoSuchDirectory;
    case EACCES:
    case EPERM:
    case EISDIR:
      return HostCondition::NotPermitted;
    case ETXTBSY:
    case EBUSY:
      return HostCondition::Busy;
    case EROFS:
      return HostCondition::ReadOnlyFileSystem;
    case EMFILE:
    case ENFILE:
      return HostCondition::NoDescriptorLeft;
    case ENAMETOOLONG:
    case ELOOP:
      return HostCondition::NameUnusable;
    case ENXIO:
    case ENODEV:
      return HostCondition::NoDevice;
    case ENOSPC:
    case EDQUOT:
    // A file grown past the size the host allows is treated like a full disk.
    case EFBIG:
      return HostCondition::NoRoom;
    case ENOMEDIUM:
      return HostCondition::NoMedium;
    case EMEDIUMTYPE:
      return HostCondition::WrongMedium;
    case EIO:
      return HostCondition::InputOutputError;
    case ESPIPE:
      return HostCondition::NotSeekable;
    default:
      return HostCondition::Other;
  }
}

// ENOENT names a missing file only when its directory is there; otherwise the path is missing.
HostCondition missing_file_or_path(const std::string& path) {
  // For "music/a.snd" this looks at "music": if that is no directory, the path is at fault, else
  // only the name. The stat can change errno, so the caller must have taken the original number
  // first.
  struct stat status {};
  if (host_calls.stat(directory_of(path).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return HostCondition::NoSuchDirectory;
  }
  return HostCondition::NoSuchFile;
}

HostStatus open_status(int error, const std::string& path) {
  HostStatus status = status_from_errno(error);
  if (status.condition == HostCondition::NoSuchFile) status.condition = missing_file_or_path(path);
  return status;
}

OpenResult opened(Handle handle) {
  OpenResult result;
  result.handle = handle;
  return result;
}

// The count is kept on failure too, so that a caller knows how much of a broken transfer was done.
TransferResult transferred(std::size_t count, const HostStatus& status = {}) {
  TransferResult result = failing_with<TransferResult>(status);
  result.count = count;
  return result;
}

// A condition the program decided itself, with no host error number behind it.
HostStatus own_status(HostCondition condition) { return HostStatus{condition, 0}; }

int access_flags(Access access) {
  switch (access) {
    case Access::ReadOnly:
      return O_RDONLY;
    case Access::WriteOnly:
      return O_WRONLY;
    case Access::ReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

int open_retrying(const std::string& path, int flags, mode_t mode) {
  int fd = -1;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
    // device named as a file from becoming the controlling terminal.
    fd = host_calls.open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string directory_of(const std::string& path) {
  // Trailing slashes don't count: "a/b/" is cut to "a/b" and gives "a". A bare name or an empty
  // path gives ".", and "/x" or "/" gives "/".
  std::string::size_type end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::string::size_type slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

HostStatus status_from_errno(int error_number) {
  return HostStatus{condition_from_errno(error_number), error_number};
}

std::string host_text(const HostStatus& status) {
  // The host's number is more exact than the condition, so it wins. The cases below serve statuses
  // made without a number, such as the Interrupted of a stopped read.
  if (status.error_number != 0) return std::strerror(status.error_number);
  switch (status.condition) {
    case HostCondition::None:
      return "Success";
    case HostCondition::NoRoom:
      return std::strerror(ENOSPC);
    case HostCondition::Interrupted:
      return std::strerror(EINTR);
    default:
      return "Unknown error";
  }
}

OpenResult open_file(const std::string& path, Access access) {
  // Non-blocking only while opening: a serial line without carrier, or a pipe without its
  // other end, must not hang the open.
  const int fd = open_retrying(path, access_flags(access) | O_NONBLOCK, 0);
  if (fd < 0) return failing_with<OpenResult>(open_status(errno, path));
  struct stat status {};
  // The host lets a directory be opened for reading, so it has to be refused here. The status
  // starts zeroed, so after a failed fstat the directory test is false and errno gives the reason.
  if (host_calls.fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const HostStatus refusal = S_ISDIR(status.st_mode) ? status_from_errno(EISDIR)
                                                       : status_from_errno(errno);
    // The reason was taken before this call because close may set errno itself.
    host_calls.close(fd);
    return failing_with<OpenResult>(refusal);
  }
  const int flags = host_calls.fcntl(fd, F_GETFL, 0);
  // Clears just the one flag and writes the others back, so later reads and writes wait as usual.
  if (flags < 0 || host_calls.fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const HostStatus refusal = status_from_errno(errno);
    host_calls.close(fd);
    return failing_with<OpenResult>(refusal);
  }
  return opened(fd);
}

OpenResult create_file(const std::string& path) {
  // Without O_TRUNC or O_EXCL an existing file opens with its old bytes in place; cut_file can
  // drop those beyond the position. The user's mask is taken off the 0666.
  const int fd = open_retrying(path, O_WRONLY | O_CREAT, 0666);
  if (fd >= 0) return opened(fd);
  const int error = errno;
  // No room for a new directory entry.
  if (error == ENOSPC || error == EDQUOT) {
    // Kept apart from NoRoom, which a write reports once the file has its name.
    return failing_with<OpenResult>(HostStatus{HostCondition::NoRoomForName, error});
  }
  return failing_with<OpenResult>(open_status(error, path));
}

HostStatus close_file(Handle handle) {
  // Linux has released the descriptor even when close is interrupted. Trying again could close a
  // file another thread has just opened under the same number, so EINTR counts as done.
  if (host_calls.close(handle) != 0 && errno != EINTR) return status_from_errno(errno);
  return {};
}

TransferResult read_file(Handle handle, char* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = host_calls.read(handle, buffer, count);
    // May be fewer bytes than asked for; 0 is the end of the input when count is not 0.
    if (got >= 0) return transferred(static_cast<std::size_t>(got));
    if (errno != EINTR) return transferred(0, status_from_errno(errno));
    // A read that waits (a line that sends nothing) must not keep an ending program alive.
    if (pending_termination_signal() != 0) {
      return transferred(0, own_status(HostCondition::Interrupted));
    }
  }
}

TransferResult read_file_at(Handle handle, std::int64_t position, char* buffer,
                            std::size_t count) {
  for (;;) {
    // Leaves the handle's own position alone, so the offset needs no adjusting on a retry.
    const ssize_t got = host_calls.pread(handle, buffer, count, static_cast<off_t>(position));
    if (got >= 0) return transferred(static_cast<std::size_t>(got));
    if (errno != EINTR) return transferred(0, status_from_errno(errno));
    if (pending_termination_signal() != 0) {
      return transferred(0, own_status(HostCondition::Interrupted));
    }
  }
}

namespace {

// Writes at the position (offset < 0) or at the offset.
TransferResult write_everything(Handle handle, std::int64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Asked before each call, so also after a partial write and after EINTR, whose continue leads
    // back here. No bytes at all means no call and a success with count 0.
    if (write_given_up(handle)) return transferred(done, own_status(HostCondition::Interrupted));
    const char* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    // The handle's position moves by itself in the first form; the second has to add what is done.
    // With offset 100 and 10 bytes of which 4 went out, the next call writes 6 at 104.
    const ssize_t put =
        offset < 0 ? host_calls.write(handle, from, left)
                   : host_calls.pwrite(handle, from, left,
                                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return transferred(done, status_from_errno(errno));
    }
    // A write that takes nothing and names no error would keep this loop going for ever, so it is
    // reported as a full disk.
    if (put == 0) return transferred(done, HostStatus{HostCondition::NoRoom, ENOSPC});
    done += static_cast<std::size_t>(put);
  }
  return transferred(done);
}

}  // namespace

TransferResult write_file(Handle handle, std::string_view bytes) {
  return write_everything(handle, -1, bytes);
}

TransferResult write_file_at(Handle handle, std::int64_t offset, std::string_view bytes) {
  // A negative offset would mean "at the position" to write_everything, so it is raised to 0.
  return write_everything(handle, offset < 0 ? 0 : offset, bytes);
}

HostStatus cut_file(Handle handle) {
  struct stat status {};
  if (host_calls.fstat(handle, &status) != 0) return status_from_errno(errno);
  // Devices and pipes have no length to cut, so they succeed untouched.
  if (!S_ISREG(status.st_mode)) return {};
  const off_t position = host_calls.lseek(handle, 0, SEEK_CUR);
  if (position < 0) return status_from_errno(errno);
  int result = 0;
  do {
    // The position becomes the length: after 300 new bytes over an old file of 500, the last 200
    // go.
    result = host_calls.ftruncate(handle, position);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? HostStatus{} : status_from_errno(errno);
}

SeekResult seek_file(Handle handle, std::int64_t offset, SeekFrom from) {
  int whence = SEEK_SET;
  if (from == SeekFrom::Current) whence = SEEK_CUR;
  if (from == SeekFrom::End) whence = SEEK_END;
  // The result counts from the start of the file whatever `from` was, so offset 0 from Current
  // just asks for the position, as FileCopy::move does. A pipe fails with NotSeekable.
  const off_t position = host_calls.lseek(handle, static_cast<off_t>(offset), whence);
  if (position < 0) return failing_with<SeekResult>(status_from_errno(errno));
  SeekResult result;
  result.position = static_cast<std::int64_t>(position);
  return result;
}

bool is_character_device(Handle handle) {
  struct stat status {};
  return host_calls.fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

std::optional<std::uint64_t> regular_file_size(Handle handle) {
  struct stat status {};
  // No value means the size is unknown or has no meaning; an empty regular file gives 0.
  if (host_calls.fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<FileIdentity> identity_of(Handle handle) {
  struct stat status {};
  if (host_calls.fstat(handle, &status) != 0) return std::nullopt;
  // Device and inode together name the file itself, so two hard links to it compare equal.
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> identity_of_stored_file(Handle handle) {
  struct stat status {};
  if (host_calls.fstat(handle, &status) != 0) return std::nullopt;
  // Only regular files and block devices get an identity here; terminals, pipes and other kinds
  // give none.
  if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> identity_of_path(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link has the identity of its target. Any failure gives no
  // value, not just a missing file.
  if (host_calls.stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

HostStatus directory_status(const std::string& path) {
  struct stat status {};
  // A missing path stays NoSuchFile here, as it doesn't pass through open_status.
  if (host_calls.stat(path.c_str(), &status) != 0) return status_from_errno(errno);
  return S_ISDIR(status.st_mode) ? HostStatus{} : status_from_errno(ENOTDIR);
}

std::optional<std::vector<std::string>> names_in_directory(const std::string& directory) {
  void* listing = host_calls.opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = host_calls.readdir(listing)) {
    const std::string_view name = entry->d_name;
    // The name is copied because the entry lasts only until the next read. Names keep the host's
    // order, which is not sorted.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  host_calls.closedir(listing);
  return names;
}

std::optional<std::string> working_directory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (host_calls.getcwd(buffer.data(), buffer.size()) != nullptr) {
      return std::string(buffer.data());
    }
    // ERANGE means only that the buffer is too small, so it doubles (256, 512, 1024) until the
    // path and its closing zero fit.
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace sndconv::platform
