#include "platform/output_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "failure/program_end.h"
#include "platform/host_calls.h"
#include "platform/signals.h"

namespace sndconv::platform {

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;

// The file mode creation mask as read at start-up; -1 until then.
std::atomic<int> creation_mask{-1};

// The text of a small file of /proc (its first 4 KiB), or nothing.
std::optional<std::string> text_of(const char* path) {
  const int fd = host_calls.open(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::string text;
  std::array<char, 4096> block{};
  for (;;) {
    const long got = host_calls.read(fd, block.data(), block.size() - text.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block.data(), static_cast<std::size_t>(got));
    if (text.size() >= block.size()) break;
  }
  host_calls.close(fd);
  return text;
}

// The mask from /proc/self/status ("Umask:\t0022"): reading it changes nothing.
std::optional<mode_t> mask_from_proc() {
  const std::optional<std::string> status = text_of("/proc/self/status");
  constexpr std::string_view kField = "\nUmask:";
  const std::size_t field = status ? status->find(kField) : std::string::npos;
  if (field == std::string::npos) return std::nullopt;
  const char* digits = status->c_str() + field + kField.size();
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits, &end, 8);
  if (end == digits) return std::nullopt;
  return static_cast<mode_t>(value);
}

mode_t created_file_mode() {
  int mask = creation_mask.load();
  // Not read at start-up (a test of these functions): /proc still tells it without a change.
  if (mask < 0) mask = static_cast<int>(mask_from_proc().value_or(022));
  return static_cast<mode_t>(0666 & ~mask);
}

// File systems that cannot make unnamed files answer with one of these.
bool refuses_unnamed(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL ||
         error_number == ENOSYS;
}

std::string descriptor_path(Handle handle) { return "/proc/self/fd/" + std::to_string(handle); }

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

// The first line of a small file of /proc, or nothing.
std::optional<std::string> first_line_of(const char* path) {
  std::optional<std::string> text = text_of(path);
  if (!text || text->empty()) return std::nullopt;
  text->erase(std::min(text->find('\n'), text->size()));
  return text;
}

// Where a process number means one process: this boot of this machine (its boot id, without
// the dashes) and this process's PID namespace ("pid:[4026531836]"'s number). A folder
// another machine or container shares (NFS, a bind mount) holds names whose numbers mean
// other processes: only names made where this one runs are ever cleared.
std::optional<std::string> process_numbers_place() {
  const std::optional<std::string> boot = first_line_of("/proc/sys/kernel/random/boot_id");
  std::array<char, 64> link{};
  const long size = host_calls.readlink("/proc/self/ns/pid", link.data(), link.size() - 1);
  if (!boot || size <= 0) return std::nullopt;
  std::string place;
  for (const char c : *boot) {
    if (std::isxdigit(static_cast<unsigned char>(c)) != 0) place += c;
  }
  place += '.';
  for (const char c : std::string_view(link.data(), static_cast<std::size_t>(size))) {
    if (c >= '0' && c <= '9') place += c;
  }
  return place;
}

// The hidden names of this process's files that are not in place yet:
// ".sndconv-PLACE-PID-" (PLACE as above, "unknown" where /proc cannot tell it). A program
// killed at the wrong moment (SIGKILL, a power cut) leaves one behind, which the next run in
// that folder on the same machine clears.
constexpr std::string_view kHiddenStart = ".sndconv-";
std::string hidden_prefix() {
  return std::string(kHiddenStart) + process_numbers_place().value_or("unknown") + "-" +
         std::to_string(host_calls.getpid()) + "-";
}

// A hidden file of this program's that a process no longer running left: its name, made in
// `place` (this machine's), its owner this user, and no process of its number here.
bool is_leftover(const std::string& directory, const std::string& place, std::string_view name) {
  const std::string start = std::string(kHiddenStart) + place + "-";
  if (!name.starts_with(start)) return false;
  const std::string_view rest = name.substr(start.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
      rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
  struct stat status {};
  const std::string path = directory + "/" + std::string(name);
  return pid != host_calls.getpid() && host_calls.lstat(path.c_str(), &status) == 0 &&
         S_ISREG(status.st_mode) && status.st_uid == host_calls.geteuid() &&
         host_calls.kill(pid, 0) != 0 && errno == ESRCH;
}

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// The last component of a path.
std::string name_of(const std::string& path) {
  std::string::size_type end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::string::size_type slash = path.rfind('/', end - 1);
  return path.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash + 1));
}

// The descriptor a name of this process's descriptor folder reaches (/dev/fd/1, /dev/stdout's
// /proc/self/fd/1): opening it would open that file anew, with its own offset and without
// its O_APPEND, so the descriptor itself is what is written.
std::optional<Handle> descriptor_named(const std::string& path) {
  const std::string name = name_of(path);
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::optional<FileIdentity> folder = identity_of_path(directory_of(path));
  if (!folder) return std::nullopt;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    if (folder == identity_of_path(own)) return std::stoi(name);
  }
  return std::nullopt;
}

}  // namespace

void clear_leftovers_in(const std::string& directory) {
  // Where it cannot be told which machine made a name, none is taken for this one's.
  const std::optional<std::string> place = process_numbers_place();
  if (!place) return;
  const std::optional<std::vector<std::string>> names = names_in_directory(directory);
  if (!names) return;
  for (const std::string& name : *names) {
    if (is_leftover(directory, *place, name)) host_calls.unlink((directory + "/" + name).c_str());
  }
}

void read_creation_mask() {
  std::optional<mode_t> mask = mask_from_proc();
  if (!mask) {
    // Without /proc: set and put back, which is safe here only because no job has started.
    mask = host_calls.umask(0);
    host_calls.umask(*mask);
  }
  creation_mask.store(static_cast<int>(*mask));
}

NewFile create_file_in(const std::string& directory) {
  NewFile file;
  int fd = host_calls.open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, created_file_mode());
  if (fd >= 0) {
    file.handle = fd;
    return file;
  }
  if (!refuses_unnamed(errno)) return failing_with<NewFile>(status_from_errno(errno));
  std::string pattern = directory + "/" + hidden_prefix() + "XXXXXX";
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

ScratchDirectory scratch_directory() {
  const char* directory = host_calls.getenv("TMPDIR");
  if (directory != nullptr && *directory != '\0') return {directory, true};
  return {"/tmp", false};
}

NewFile create_scratch_file() {
  NewFile file = create_file_in(scratch_directory().path);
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
  std::string current = path;
  for (int links = 0;; ++links) {
    if (const std::optional<Handle> descriptor = descriptor_named(current)) {
      place.kind = PathKind::Descriptor;
      place.descriptor = *descriptor;
      place.target = current;
      return place;
    }
    struct stat link_status {};
    if (host_calls.lstat(current.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) {
      break;
    }
    if (links == kMostLinks) return failing_with<OutputPlace>(status_from_errno(ELOOP));
    std::array<char, PATH_MAX> link{};
    const long size = host_calls.readlink(current.c_str(), link.data(), link.size() - 1);
    if (size <= 0) break;
    const std::string named(link.data(), static_cast<std::size_t>(size));
    current = named.front() == '/' ? named : directory_of(current) + "/" + named;
  }
  place.target = current;
  if (const std::optional<FileIdentity> directory = identity_of_path(directory_of(current))) {
    place.key = OutputKey{*directory, name_of(current)};
  }
  struct stat status {};
  if (host_calls.stat(current.c_str(), &status) != 0) return place;
  place.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISDIR(status.st_mode)) {
    place.kind = PathKind::Directory;
  } else if (S_ISREG(status.st_mode)) {
    place.kind = PathKind::RegularFile;
  } else if (S_ISSOCK(status.st_mode)) {
    place.kind = PathKind::Socket;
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

HostStatus rename_named_into_place(const std::string& from, const std::string& to, bool replace) {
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
    const std::string hidden =
        directory_of(final_path) + "/" + hidden_prefix() + std::to_string(attempt);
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

HostStatus put_into_place(const NewFile& file, const std::string& final_path, Placing placing) {
  // The bytes reach the medium before the name does: after a power loss the name is the old
  // file's or the whole new one's, never an empty file's.
  if (placing.sync) {
    if (const HostStatus synced = sync_data(file.handle); !synced.ok()) return synced;
  }
  const HostStatus placed = give_final_name(file, final_path, placing.replace);
  // A replacement is kept only once the directory holds the new name.
  if (placed.ok() && placing.replace && placing.sync) sync_directory(directory_of(final_path));
  return placed;
}

OpenResult open_special_for_writing(const std::string& path) {
  return open_waiting(path, O_WRONLY);
}

int broken_pipe_exit_status() { return signal_exit_status(SIGPIPE); }

HostStatus closed_handle_status() { return status_from_errno(EBADF); }

void remove_file(const std::string& path) { host_calls.unlink(path.c_str()); }

}  // namespace sndconv::platform
