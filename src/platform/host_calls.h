#pragma once
// Every system call the platform layer makes goes through this one table, so that a test can
// make the real host fail on demand for a scope: a file system that cannot make unnamed files,
// a rename that cannot refuse to replace, a full medium after so many bytes, a terminal that
// refuses its settings. The entries start as the real calls; the release binary pays one
// indirect call for each. Replacing an entry is atomic, so that the threads of a batch see
// either the old call or the new one.
//
// The types are the host's, spelled in plain C++: descriptors and flags are int, sizes
// std::size_t, byte counts and file offsets long, modes and ids unsigned; the host's structs are
// named but not defined here.

#include <atomic>
#include <cstddef>
#include <type_traits>

struct dirent;
struct pollfd;
struct rlimit;
struct sigaction;
struct stat;
struct termios;

namespace sndconv::platform {

template <typename Function>
class HostCall;

template <typename Result, typename... Arguments>
class HostCall<Result(Arguments...)> {
 public:
  using Function = Result(Arguments...);

  constexpr HostCall(Function* real) : real_(real), current_(real) {}
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  Result operator()(Arguments... arguments) const {
    return current_.load(std::memory_order_acquire)(arguments...);
  }

  // The real call, for a replacement that fails some calls and passes the others on.
  Function* real() const { return real_; }

  // Puts `replacement` in place and gives what was there before.
  Function* replace(Function* replacement) {
    return current_.exchange(replacement, std::memory_order_acq_rel);
  }

 private:
  Function* const real_;
  std::atomic<Function*> current_;
};

struct HostCalls {
  // Files and descriptors.
  HostCall<int(const char* path, int flags, unsigned int mode)> open;
  HostCall<int(char* pattern, int flags)> mkostemp;
  HostCall<int(int fd)> close;
  HostCall<long(int fd, void* buffer, std::size_t count)> read;
  HostCall<long(int fd, const void* bytes, std::size_t count)> write;
  HostCall<long(int fd, void* buffer, std::size_t count, long offset)> pread;
  HostCall<long(int fd, const void* bytes, std::size_t count, long offset)> pwrite;
  HostCall<long(int fd, long offset, int whence)> lseek;
  HostCall<int(int fd, long length)> ftruncate;
  HostCall<int(int fd)> fdatasync;
  HostCall<int(int fd)> fsync;
  HostCall<int(int fd, int command, int argument)> fcntl;
  HostCall<int(int fd, struct stat* status)> fstat;
  HostCall<int(const char* path, struct stat* status)> stat;
  HostCall<int(const char* path, struct stat* status)> lstat;
  HostCall<int(int fd, unsigned int mode)> fchmod;
  HostCall<int(int fd, unsigned int owner, unsigned int group)> fchown;
  // Bytes moved between files by the kernel; an offset pointer may be null (the position).
  HostCall<long(int from, long* from_offset, int to, long* to_offset, std::size_t count,
                unsigned int flags)>
      copy_file_range;
  HostCall<long(int to, int from, long* from_offset, std::size_t count)> sendfile;
  HostCall<unsigned int(unsigned int mask)> umask;
  // Names.
  HostCall<int(const char* from, const char* to)> link;
  HostCall<int(int from_dir, const char* from, int to_dir, const char* to, int flags)> linkat;
  HostCall<int(const char* path)> unlink;
  HostCall<int(const char* from, const char* to)> rename;
  HostCall<int(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)>
      renameat2;
  HostCall<long(const char* path, char* buffer, std::size_t size)> readlink;
  HostCall<char*(char* buffer, std::size_t size)> getcwd;
  // A directory's listing: `directory` is the host's open listing.
  HostCall<void*(const char* path)> opendir;
  HostCall<struct dirent*(void* directory)> readdir;
  HostCall<int(void* directory)> closedir;
  // Terminals and devices. An ioctl's argument is a pointer for most requests and a number
  // for a few (the speaker's tone): one entry for each form.
  HostCall<int(int fd)> isatty;
  HostCall<char*(int fd)> ttyname;
  HostCall<int(int fd, struct termios* settings)> tcgetattr;
  HostCall<int(int fd, int when, const struct termios* settings)> tcsetattr;
  HostCall<int(int fd, int queue)> tcflush;
  HostCall<int(int fd)> tcgetpgrp;
  HostCall<int(int fd, unsigned long request, void* argument)> ioctl;
  HostCall<int(int fd, unsigned long request, unsigned long value)> ioctl_value;
  HostCall<int(struct pollfd* fds, unsigned long count, int timeout_ms)> poll;
  HostCall<int(int* ends, int flags)> pipe2;
  // The process and its signals.
  HostCall<int()> getpid;
  HostCall<int()> getpgrp;
  HostCall<unsigned int()> geteuid;
  HostCall<int(int resource, struct rlimit* limit)> getrlimit;
  HostCall<int(int pid, int signal_number)> kill;
  HostCall<int(int signal_number)> raise;
  HostCall<int(unsigned long thread, int signal_number)> pthread_kill;
  HostCall<int(int signal_number, const struct sigaction* action, struct sigaction* old)> sigaction;
  HostCall<int(int pid, std::size_t size, void* cpu_mask)> sched_getaffinity;
  HostCall<char*(const char* name)> getenv;
};

// The table every platform file calls through.
extern HostCalls host_calls;

// Replaces one entry of the table until the end of a scope (a test's), then puts back what
// was there. Scopes nest; they end in the reverse order they began.
template <typename Function>
class ScopedHostCall {
 public:
  ScopedHostCall(HostCall<Function>& entry, std::type_identity_t<Function>* replacement)
      : entry_(entry), previous_(entry.replace(replacement)) {}
  ~ScopedHostCall() { entry_.replace(previous_); }
  ScopedHostCall(const ScopedHostCall&) = delete;
  ScopedHostCall& operator=(const ScopedHostCall&) = delete;

 private:
  HostCall<Function>& entry_;
  Function* previous_;
};

}  // namespace sndconv::platform
