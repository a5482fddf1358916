#include "platform/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/host_calls.h"
#include "platform/signals.h"

namespace sndconv::platform {

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;

mode_t created_file_mode() {
  const mode_t mask = host_calls.umask(0);
  host_calls.umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// File systems that cannot make unnamed files answer with one of these.
bool refuses_unnamed(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL ||
         error_number == ENOSYS;
}

std::string descriptor_path(Handle handle) {
  return "/proc/self/fd/" + std::to_string(handle);
}

// Gives an unnamed file, reached by its descriptor's path, a name.
int link_unnamed(const std::string& source, const std::string& name) {
  return host_calls.linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// An open that may wait (a FIFO's other end), taken up again after a signal, but given up
// (Interrupted) once a termination signal has come: nothing else would end the wait.
OpenResult open_waiting(const std::string& path, int access) {
  for (;;) {
    const int fd = host_calls.open(path.c_str(), access | O_CLOEXEC | O_NOCTTY, 0);
    if (fd >= 0) {
      OpenResult result;
      result.handle = fd;
      return result;
    }
    if (errno != EINTR) return failing_with<OpenResult>(status_from_errno(errno));
    if (pending_termination_signal() != 0) {
      return failing_with<OpenResult>(HostStatus{HostCondition::Interrupted, EINTR});
    }
  }
}

}  // namespace

OpenResult open_for_reading(const std::string& path) {
  const OpenResult opened = open_waiting(path, O_RDONLY);
  if (!opened.ok()) return opened;
  const int fd = opened.handle;
  struct stat status {};
  if (host_calls.fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    host_calls.close(fd);
    return failing_with<OpenResult>(status_from_errno(EISDIR));
  }
  OpenResult result;
  result.handle = fd;
  return result;
}

std::optional<std::uint64_t> regular_file_size(Handle handle) {
  struct stat status {};
  if (host_calls.fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

NewFile create_file_in(const std::string& directory) {
  NewFile file;
  int fd = host_calls.open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, created_file_mode());
  if (fd >= 0) {
    file.handle = fd;
    return file;
  }
  if (!refuses_unnamed(errno)) return failing_with<NewFile>(status_from_errno(errno));
  std::string pattern = directory + "/.sndconv-XXXXXX";
  fd = host_calls.mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return failing_with<NewFile>(status_from_errno(errno));
  // mkstemp makes the file private; the finished output gets the mode of any created file.
  host_calls.fchmod(fd, created_file_mode());
  file.handle = fd;
  file.hidden_path = pattern;
  return file;
}

NewFile create_file_beside(const std::string& final_path) {
  return create_file_in(directory_of(final_path));
}

NewFile create_scratch_file() {
  const char* directory = ::getenv("TMPDIR");
  NewFile file = create_file_in(directory != nullptr && *directory != '\0' ? directory : "/tmp");
  // A scratch file is never put in place: a named one goes at once.
  if (file.ok() && !file.hidden_path.empty()) {
    host_calls.unlink(file.hidden_path.c_str());
    file.hidden_path.clear();
  }
  return file;
}

CopyStatus copy_all(Handle from, Handle to) {
  std::vector<char> buffer(kCopyBlock);
  for (;;) {
    const TransferResult got = read_file(from, buffer.data(), buffer.size());
    if (!got.ok()) {
      CopyStatus status = failing_with<CopyStatus>(got);
      status.reading = true;
      return status;
    }
    if (got.count == 0) return {};
    const TransferResult put = write_file(to, std::string_view(buffer.data(), got.count));
    if (!put.ok()) return failing_with<CopyStatus>(put);
  }
}

OutputPlace examine_output(const std::string& path) {
  OutputPlace place;
  place.target = path;
  struct stat link_status {};
  if (host_calls.lstat(path.c_str(), &link_status) != 0) return place;
  if (S_ISLNK(link_status.st_mode)) {
    std::array<char, PATH_MAX> resolved{};
    if (host_calls.realpath(path.c_str(), resolved.data()) != nullptr) {
      place.target = resolved.data();
    } else {
      // A link to nothing yet: the file it names is made.
      std::array<char, PATH_MAX> link{};
      const ssize_t size = host_calls.readlink(path.c_str(), link.data(), link.size() - 1);
      if (size > 0) {
        const std::string named(link.data(), static_cast<std::size_t>(size));
        place.target = named.front() == '/' ? named : directory_of(path) + "/" + named;
      }
    }
  }
  struct stat status {};
  if (host_calls.stat(place.target.c_str(), &status) != 0) return place;
  place.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISDIR(status.st_mode)) {
    place.kind = PathKind::Directory;
  } else if (S_ISREG(status.st_mode)) {
    place.kind = PathKind::RegularFile;
  } else {
    place.kind = PathKind::Special;
  }
  return place;
}

void keep_mode_and_owner(Handle handle, const std::string& old_path) {
  struct stat status {};
  if (host_calls.stat(old_path.c_str(), &status) != 0) return;
  // The owner first: a change of owner may clear the set-id bits that the mode then restores.
  if (host_calls.fchown(handle, status.st_uid, status.st_gid) != 0 &&
      host_calls.fchown(handle, static_cast<uid_t>(-1), status.st_gid) != 0) {
    // Neither: the file keeps this user's owner and group.
  }
  host_calls.fchmod(handle, status.st_mode & 07777);
}

HostStatus link_named_into_place(const std::string& from, const std::string& to) {
  if (host_calls.link(from.c_str(), to.c_str()) != 0) return status_from_errno(errno);
  host_calls.unlink(from.c_str());
  return {};
}

HostStatus rename_named_into_place(const std::string& from, const std::string& to,
                                   bool replace) {
  const unsigned int flags = replace ? 0U : RENAME_NOREPLACE;
  if (host_calls.renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return {};
  // Some file systems (NFS, many FUSE ones) know no rename that refuses to replace; a hard
  // link refuses an existing name just as well.
  if (!replace && (errno == EINVAL || errno == ENOSYS)) return link_named_into_place(from, to);
  return status_from_errno(errno);
}

namespace {

// Waits until the file's bytes are on the medium.
HostStatus sync_data(Handle handle) {
  int result = 0;
  do {
    result = host_calls.fdatasync(handle);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? HostStatus{} : status_from_errno(errno);
}

// Waits until the directory's names are on the medium. The new name is in place whatever
// comes of it, and some file systems cannot sync a directory: failures are ignored.
void sync_directory(const std::string& directory) {
  const int fd = host_calls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  static_cast<void>(host_calls.fsync(fd));
  host_calls.close(fd);
}

HostStatus give_final_name(const NewFile& file, const std::string& final_path, bool replace) {
  if (!file.hidden_path.empty()) return rename_named_into_place(file.hidden_path, final_path, replace);
  const std::string source = descriptor_path(file.handle);
  if (link_unnamed(source, final_path) == 0) return {};
  if (errno != EEXIST || !replace) return status_from_errno(errno);
  // Replacing: linked under a hidden name first, then renamed over the old file in one step.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = directory_of(final_path) + "/.sndconv-" +
                               std::to_string(host_calls.getpid()) + "-" + std::to_string(attempt);
    if (link_unnamed(source, hidden) != 0) {
      if (errno == EEXIST) continue;
      return status_from_errno(errno);
    }
    if (host_calls.rename(hidden.c_str(), final_path.c_str()) != 0) {
      const HostStatus failure = status_from_errno(errno);
      host_calls.unlink(hidden.c_str());
      return failure;
    }
    return {};
  }
  return status_from_errno(EEXIST);
}

}  // namespace

HostStatus put_into_place(const NewFile& file, const std::string& final_path, bool replace) {
  // The bytes reach the medium before the name does: after a power loss the name is the old
  // file's or the whole new one's, never an empty file's.
  if (const HostStatus synced = sync_data(file.handle); !synced.ok()) return synced;
  const HostStatus placed = give_final_name(file, final_path, replace);
  // A replacement is kept only once the directory holds the new name.
  if (placed.ok() && replace) sync_directory(directory_of(final_path));
  return placed;
}

OpenResult open_special_for_writing(const std::string& path) {
  return open_waiting(path, O_WRONLY);
}

StandardOutputPlace examine_standard_output() {
  StandardOutputPlace place;
  struct stat status {};
  if (host_calls.fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return place;
  const int flags = host_calls.fcntl(STDOUT_FILENO, F_GETFL, 0);
  // Appending writes go to the end whatever the offset: the header could not be put back.
  if (flags < 0 || (flags & O_APPEND) != 0) return place;
  const off_t start = host_calls.lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (start < 0) return place;
  place.seekable = true;
  place.start = static_cast<std::int64_t>(start);
  return place;
}

bool is_broken_pipe(const HostStatus& status) { return status.error_number == EPIPE; }

int broken_pipe_exit_status() { return 128 + SIGPIPE; }

bool is_existing_name(const HostStatus& status) { return status.error_number == EEXIST; }

HostStatus closed_handle_status() { return status_from_errno(EBADF); }

void remove_file(const std::string& path) { host_calls.unlink(path.c_str()); }

bool standard_error_is_terminal() { return host_calls.isatty(STDERR_FILENO) == 1; }

std::optional<int> standard_error_columns() {
  winsize size{};
  if (host_calls.ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return static_cast<int>(size.ws_col);
}

bool is_open_handle(Handle handle) { return host_calls.fcntl(handle, F_GETFD, 0) >= 0; }

}  // namespace sndconv::platform
