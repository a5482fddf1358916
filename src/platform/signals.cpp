#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/host_calls.h"
#include "platform/signal_wakeup.h"
#include "platform/standard_descriptors.h"

namespace sndconv::platform {

namespace {

// Set by the handlers, taken by the program at its own places. Lock-free atomics: safe in a
// handler, and read by every thread of a batch.
std::atomic<int> break_requested{0};
std::atomic<int> resize_requested{0};
std::atomic<int> termination_signal{0};
std::atomic<bool> interrupt_ends{false};  // SIGINT is one of the ending signals
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// The pipe that wakes poll(); written by the handlers.
int wakeup_read = -1;
int wakeup_write = -1;

std::atomic<TerminalHook> fatal_restore{nullptr};
std::atomic<TerminalHook> terminal_resume{nullptr};
static_assert(std::atomic<TerminalHook>::is_always_lock_free);

void wake() {
  if (wakeup_write < 0) return;
  const char byte = 0;
  // A full pipe already holds a wake-up: losing this one is harmless.
  if (host_calls.write(wakeup_write, &byte, 1) < 0) return;
}

void handle(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  host_calls.sigaction(signal_number, &action, nullptr);
}

extern "C" void on_recorded_signal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGINT:
      if (interrupt_ends.load()) {
        int none = 0;
        termination_signal.compare_exchange_strong(none, signal_number);
      } else {
        break_requested = 1;
      }
      break;
    case SIGWINCH:
      resize_requested = 1;
      break;
    case SIGCONT:
      // The shell may have changed the terminal's settings while the program was stopped.
      if (const TerminalHook resume = terminal_resume.load()) resume();
      resize_requested = 1;
      break;
    default: {
      int none = 0;
      termination_signal.compare_exchange_strong(none, signal_number);
      break;
    }
  }
  wake();
  errno = saved_errno;
}

// A stop asked from outside (the terminal's own suspend key is off in raw mode): the terminal
// goes back to the shell first, then SIGSTOP stops the program here. SIGTSTP itself is not
// raised again: with its default action the system would drop it for a program whose shell
// does no job control, and the program would go on with the terminal given back. SIGCONT's
// handler takes the terminal again.
extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  if (const TerminalHook restore = fatal_restore.load()) restore();
  host_calls.kill(host_calls.getpid(), SIGSTOP);
  errno = saved_errno;
}

extern "C" void on_fatal_signal(int signal_number) {
  if (const TerminalHook restore = fatal_restore.load()) restore();
  // The handler was reset to the default on entry: the signal now ends the program as it
  // would have without us.
  host_calls.raise(signal_number);
}

void make_wakeup_pipe() {
  int ends[2];
  // Without it, waits rely on EINTR alone.
  if (host_calls.pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeup_read = ends[0];
  wakeup_write = ends[1];
}

}  // namespace

void install_signal_handlers() {
  ensure_standard_descriptors();
  if (wakeup_read < 0) make_wakeup_pipe();
  for (const int recorded : {SIGINT, SIGWINCH, SIGCONT}) {
    handle(recorded, on_recorded_signal, SA_RESTART);
  }
  // Without SA_RESTART: a write that waits returns, and the program can end.
  for (const int ending : {SIGTERM, SIGHUP, SIGQUIT}) handle(ending, on_recorded_signal, 0);
  handle(SIGTSTP, on_stop_signal, SA_RESTART);
  for (const int ignored : {SIGPIPE, SIGXFSZ}) handle(ignored, SIG_IGN, 0);
  for (const int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    handle(fatal, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
  }
}

void keep_signals_from_this_thread() {
  sigset_t kept;
  sigemptyset(&kept);
  for (const int handled : {SIGINT, SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
    sigaddset(&kept, handled);
  }
  pthread_sigmask(SIG_BLOCK, &kept, nullptr);
}

void end_on_interrupt() {
  interrupt_ends.store(true);
  handle(SIGINT, on_recorded_signal, 0);
}

void relay_termination_to(std::thread::native_handle_type thread) {
  if (const int signal_number = termination_signal.load(); signal_number != 0) {
    host_calls.pthread_kill(thread, signal_number);
  }
}

bool take_break_request() { return break_requested.exchange(0) != 0; }

bool take_resize_request() { return resize_requested.exchange(0) != 0; }

int pending_termination_signal() { return termination_signal.load(); }

int SignalStopCheck::stop_status() {
  if (interrupt_stops_ && take_break_request()) return kBreakExitStatus;
  if (const int signal_number = pending_termination_signal(); signal_number != 0) {
    return signal_exit_status(signal_number);
  }
  return 0;
}

bool write_given_up(int fd) {
  if (termination_signal == 0) return false;
  pollfd one{fd, POLLOUT, 0};
  return !(host_calls.poll(&one, 1, 0) > 0 && (one.revents & POLLOUT) != 0);
}

int signal_wakeup_fd() { return wakeup_read; }

void drain_signal_wakeup() {
  if (wakeup_read < 0) return;
  char bytes[64];
  while (host_calls.read(wakeup_read, bytes, sizeof bytes) > 0) {
  }
}

void set_fatal_restore(TerminalHook restore) { fatal_restore.store(restore); }

void set_terminal_resume(TerminalHook resume) { terminal_resume.store(resume); }

}  // namespace sndconv::platform
