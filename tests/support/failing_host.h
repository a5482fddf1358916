#pragma once
// The real host made to fail on demand for one scope, through the platform's table of system
// calls: the file systems, media and terminals that the machine running the tests does not
// have. Each fault passes every call it does not concern on to the real one. One fault of a
// kind at a time: its state is the kind's own.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>

#include "platform/host_calls.h"

namespace sndconv::test_support {

using platform::host_calls;
using platform::ScopedHostCall;

// A file system that cannot make unnamed files (O_TMPFILE), as many FUSE ones and older
// kernels answer.
class NoUnnamedFiles {
 public:
  NoUnnamedFiles() : open_(host_calls.open, refuse) {}

 private:
  static int refuse(const char* path, int flags, unsigned int mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return host_calls.open.real()(path, flags, mode);
  }
  ScopedHostCall<int(const char*, int, unsigned int)> open_;
};

// A file system whose rename cannot refuse to replace (NFS, many FUSE ones): RENAME_NOREPLACE
// is EINVAL; a plain rename works.
class NoRefusingRename {
 public:
  NoRefusingRename() : rename_(host_calls.renameat2, refuse) {}

 private:
  static int refuse(int from_dir, const char* from, int to_dir, const char* to,
                    unsigned int flags) {
    if ((flags & RENAME_NOREPLACE) != 0) {
      errno = EINVAL;
      return -1;
    }
    return host_calls.renameat2.real()(from_dir, from, to_dir, to, flags);
  }
  ScopedHostCall<int(int, const char*, int, const char*, unsigned int)> rename_;
};

// Every call of one entry fails with `error`: `Entry` is the table's member
// (&HostCalls::linkat).
template <auto Entry, typename Signature =
                          typename std::remove_reference_t<decltype(host_calls.*Entry)>::Function>
class AlwaysFails;

template <auto Entry, typename Result, typename... Arguments>
class AlwaysFails<Entry, Result(Arguments...)> {
 public:
  explicit AlwaysFails(int error) : call_(host_calls.*Entry, refuse) { error_ = error; }

 private:
  static Result refuse(Arguments...) {
    errno = error_;
    return static_cast<Result>(-1);
  }
  static inline std::atomic<int> error_{0};
  ScopedHostCall<Result(Arguments...)> call_;
};

// The medium takes `room` more bytes, then every write fails with `error` (ENOSPC, EPIPE, EIO):
// the write that reaches the limit puts what fits, as a real one does.
class WritesFailAfter {
 public:
  WritesFailAfter(std::size_t room, int error)
      : limit_(room, error),
        write_(host_calls.write, limited_write),
        pwrite_(host_calls.pwrite, limited_pwrite) {}

 private:
  // The limit, set before the calls that read it are put in place: a thread that writes
  // meanwhile must not meet the last scope's limit, or none.
  struct Limit {
    Limit(std::size_t room, int error) {
      room_ = room;
      error_ = error;
    }
  };
  // How much of `count` may go now; 0 with errno set when nothing may.
  static std::size_t take(std::size_t count) {
    std::size_t room = room_.load();
    std::size_t allowed = 0;
    do {
      allowed = std::min(room, count);
    } while (!room_.compare_exchange_weak(room, room - allowed));
    if (allowed == 0) errno = error_;
    return allowed;
  }
  static long limited_write(int fd, const void* bytes, std::size_t count) {
    const std::size_t allowed = take(count);
    if (allowed == 0 && count > 0) return -1;
    return host_calls.write.real()(fd, bytes, allowed);
  }
  static long limited_pwrite(int fd, const void* bytes, std::size_t count, long offset) {
    const std::size_t allowed = take(count);
    if (allowed == 0 && count > 0) return -1;
    return host_calls.pwrite.real()(fd, bytes, allowed, offset);
  }
  static inline std::atomic<std::size_t> room_{0};
  static inline std::atomic<int> error_{0};
  Limit limit_;
  ScopedHostCall<long(int, const void*, std::size_t)> write_;
  ScopedHostCall<long(int, const void*, std::size_t, long)> pwrite_;
};

// The file systems an output may be made on: the usual one, one that cannot make unnamed
// files (a hidden named file is made instead), and one that has no rename that refuses to
// replace either (a hard link stands in for it).
enum class FileSystemKind { Usual, NoUnnamedFiles, NoRefusingRename };
inline constexpr FileSystemKind kFileSystemKinds[] = {
    FileSystemKind::Usual, FileSystemKind::NoUnnamedFiles, FileSystemKind::NoRefusingRename};

inline const char* name_of(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::Usual:
      return "usual file system";
    case FileSystemKind::NoUnnamedFiles:
      return "no unnamed files";
    case FileSystemKind::NoRefusingRename:
      return "no unnamed files, no rename that refuses";
  }
  return "";
}

// The host acting as a file system of that kind for a scope.
class FileSystemAs {
 public:
  explicit FileSystemAs(FileSystemKind kind) {
    if (kind != FileSystemKind::Usual) no_unnamed_files_.emplace();
    if (kind == FileSystemKind::NoRefusingRename) no_refusing_rename_.emplace();
  }

 private:
  std::optional<NoUnnamedFiles> no_unnamed_files_;
  std::optional<NoRefusingRename> no_refusing_rename_;
};

}  // namespace sndconv::test_support
