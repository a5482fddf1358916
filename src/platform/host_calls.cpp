/*
 * Fills the table through which the platform layer reaches the host, so that each entry starts as
 * a real call. Most entries take the C library's function directly; where its declaration is
 * variadic or uses a host type the table doesn't spell, a thin adapter with the table's exact
 * signature stands in. The assertions before them stop the build on a host whose integer types
 * differ from the plain ones in the table.
 */
#include "platform/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <type_traits>

namespace sndconv::platform {

// The table's plain types are this host's own.
static_assert(std::is_same_v<ssize_t, long> && std::is_same_v<off_t, long>);
static_assert(std::is_same_v<mode_t, unsigned int> && std::is_same_v<uid_t, unsigned int> &&
              std::is_same_v<gid_t, unsigned int> && std::is_same_v<pid_t, int>);
static_assert(std::is_same_v<nfds_t, unsigned long> && std::is_same_v<pthread_t, unsigned long>);

namespace {

// The calls whose host declarations take a variable list or a type of their own.
int open_path(const char* path, int flags, unsigned int mode) {
  // The mode counts only when the flags can create a file; otherwise the host ignores it.
  return ::open(path, flags, static_cast<mode_t>(mode));
}

int control_descriptor(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }

int control_device(int fd, unsigned long request, void* argument) {
  // The host's ioctl is variadic and can't check its third argument, so pointer and number
  // requests each get an adapter that passes the right type.
  return ::ioctl(fd, request, argument);
}

int control_device_by_value(int fd, unsigned long request, unsigned long value) {
  return ::ioctl(fd, request, value);
}

int processors_of(int pid, std::size_t size, void* cpu_mask) {
  return ::sched_getaffinity(pid, size, static_cast<cpu_set_t*>(cpu_mask));
}

int process_id() { return ::getpid(); }

unsigned int effective_user() { return ::geteuid(); }

int limit_of(int resource, rlimit* limit) {
  // The GNU library declares the resource as an enumeration in C++, so its address would not fit
  // an entry taking int.
  return ::getrlimit(static_cast<__rlimit_resource_t>(resource), limit);
}

void* open_listing(const char* path) { return ::opendir(path); }

// The entry belongs to the open listing: a later read may overwrite it, and closing ends it.
dirent* next_entry(void* directory) { return ::readdir(static_cast<DIR*>(directory)); }

int close_listing(void* directory) { return ::closedir(static_cast<DIR*>(directory)); }

int process_group() { return ::getpgrp(); }

}  // namespace

// Constant initialization makes the table ready before any constructor of a static object runs.
// The designators must keep the order in which HostCalls declares its members.
constinit HostCalls host_calls{
    .open = open_path,
    .mkostemp = ::mkostemp,
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .lseek = ::lseek,
    .ftruncate = ::ftruncate,
    .fdatasync = ::fdatasync,
    .fsync = ::fsync,
    .fcntl = control_descriptor,
    .fstat = ::fstat,
    .stat = ::stat,
    .lstat = ::lstat,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .copy_file_range = ::copy_file_range,
    .sendfile = ::sendfile,
    .umask = ::umask,
    .link = ::link,
    .linkat = ::linkat,
    .unlink = ::unlink,
    .rename = ::rename,
    .renameat2 = ::renameat2,
    .readlink = ::readlink,
    .getcwd = ::getcwd,
    .opendir = open_listing,
    .readdir = next_entry,
    .closedir = close_listing,
    .isatty = ::isatty,
    .ttyname = ::ttyname,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcflush = ::tcflush,
    .tcgetpgrp = ::tcgetpgrp,
    .ioctl = control_device,
    .ioctl_value = control_device_by_value,
    .poll = ::poll,
    .pipe2 = ::pipe2,
    .getpid = process_id,
    .getpgrp = process_group,
    .geteuid = effective_user,
    .getrlimit = limit_of,
    .kill = ::kill,
    .raise = ::raise,
    .pthread_kill = ::pthread_kill,
    .sigaction = ::sigaction,
    .sched_getaffinity = processors_of,
    .getenv = ::getenv,
};

}  // namespace sndconv::platform
