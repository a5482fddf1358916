#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "ending/program_end.h"
#include "platform/signal_wakeup.h"
#include "platform/standard_descriptors.h"

namespace sndconv::platform {

namespace {

// Set by the handlers, taken by the program at its own places.
volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t resize_requested = 0;
volatile std::sig_atomic_t termination_signal = 0;

// The pipe that wakes poll(); written by the handlers.
int wakeup_read = -1;
int wakeup_write = -1;

std::atomic<FatalRestore> fatal_restore{nullptr};
static_assert(std::atomic<FatalRestore>::is_always_lock_free);

void wake() {
  if (wakeup_write < 0) return;
  const char byte = 0;
  // A full pipe already holds a wake-up: losing this one is harmless.
  if (::write(wakeup_write, &byte, 1) < 0) return;
}

extern "C" void on_recorded_signal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGINT:
      break_requested = 1;
      break;
    case SIGWINCH:
      resize_requested = 1;
      break;
    default:
      if (termination_signal == 0) termination_signal = signal_number;
      break;
  }
  wake();
  errno = saved_errno;
}

extern "C" void on_fatal_signal(int signal_number) {
  if (const FatalRestore restore = fatal_restore.load()) restore();
  // The handler was reset to the default on entry: the signal now ends the program as it
  // would have without us.
  ::raise(signal_number);
}

void handle(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

void make_wakeup_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // waits then rely on EINTR alone
  wakeup_read = ends[0];
  wakeup_write = ends[1];
}

}  // namespace

void install_signal_handlers() {
  ensure_standard_descriptors();
  if (wakeup_read < 0) make_wakeup_pipe();
  for (const int recorded : {SIGINT, SIGWINCH, SIGTERM, SIGHUP, SIGQUIT}) {
    handle(recorded, on_recorded_signal, SA_RESTART);
  }
  for (const int ignored : {SIGPIPE, SIGXFSZ}) handle(ignored, SIG_IGN, 0);
  for (const int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    handle(fatal, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
  }
}

bool take_break_request() {
  if (break_requested == 0) return false;
  break_requested = 0;
  return true;
}

bool take_resize_request() {
  if (resize_requested == 0) return false;
  resize_requested = 0;
  return true;
}

int pending_termination_signal() { return termination_signal; }

void check_termination() {
  if (const int signal_number = termination_signal; signal_number != 0) {
    throw ProgramEnd{128 + signal_number};
  }
}

int signal_wakeup_fd() { return wakeup_read; }

void drain_signal_wakeup() {
  if (wakeup_read < 0) return;
  char bytes[64];
  while (::read(wakeup_read, bytes, sizeof bytes) > 0) {
  }
}

void set_fatal_restore(FatalRestore restore) { fatal_restore.store(restore); }

}  // namespace sndconv::platform
