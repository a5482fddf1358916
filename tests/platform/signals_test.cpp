#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host_files.h"
#include "platform/key_input.h"
#include "platform/signal_wakeup.h"

// The handlers are process-wide, so each test installs them in a child process of its own
// (a death test) and reports through its exit code.

namespace sndconv::platform {
namespace {

// Where the fatal-signal restore of the test writes; a plain function can reach only this.
int restore_output = -1;

void write_restored() {
  [[maybe_unused]] const auto written = ::write(restore_output, "restored", 8);
}

// A wait in poll() on an input that never has a byte must still wake for each signal.
void signals_wake_a_blocked_wait() {
  install_signal_handlers();
  int ends[2];
  if (::pipe(ends) != 0) std::exit(10);
  RedirectedKeys keys(ends[0]);
  const auto send_later = [](int signal_number) {
    return std::thread([signal_number] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(::getpid(), signal_number);
    });
  };
  std::thread sender = send_later(SIGINT);
  if (keys.next_event().kind != InputEventKind::Break) std::exit(11);
  sender.join();
  if (take_break_request()) std::exit(12);  // taken once
  sender = send_later(SIGWINCH);
  if (keys.next_event().kind != InputEventKind::Resize) std::exit(13);
  sender.join();
  sender = send_later(SIGTERM);
  const InputEvent ending = keys.next_event();
  sender.join();
  if (ending.kind != InputEventKind::Terminate || ending.signal_number != SIGTERM) std::exit(14);
  // It stays: every later wait ends at once with it.
  if (keys.next_event().kind != InputEventKind::Terminate) std::exit(15);
  if (pending_termination_signal() != SIGTERM) std::exit(16);
  std::exit(0);
}

TEST(Signals, BreakResizeAndTerminationWakeTheKeyWait) {
  EXPECT_EXIT(signals_wake_a_blocked_wait(), testing::ExitedWithCode(0), "");
}

// The first ending signal decides the status; one that comes after it changes nothing. (raise()
// runs the handler before it returns, so the order is the order of the calls.)
void first_ending_signal_is_kept() {
  install_signal_handlers();
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  if (pending_termination_signal() != SIGTERM) std::exit(10);
  if (SignalStopCheck(false).stop_status() != 128 + SIGTERM) std::exit(11);
  std::exit(0);
}

TEST(Signals, TheFirstEndingSignalDecides) {
  EXPECT_EXIT(first_ending_signal_is_kept(), testing::ExitedWithCode(0), "");
}

void failed_writes_do_not_kill() {
  install_signal_handlers();
  int ends[2];
  if (::pipe(ends) != 0) std::exit(10);
  ::close(ends[0]);
  if (::write(ends[1], "x", 1) != -1 || errno != EPIPE) std::exit(11);
  ::raise(SIGXFSZ);
  std::exit(0);
}

TEST(Signals, BrokenPipeAndFileSizeSignalsAreIgnored) {
  EXPECT_EXIT(failed_writes_do_not_kill(), testing::ExitedWithCode(0), "");
}

TEST(Signals, FatalSignalPutsTheTerminalBackThenKills) {
  for (const int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(fatal);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    restore_output = ends[1];
    EXPECT_EXIT(
        {
          install_signal_handlers();
          set_fatal_restore(write_restored);
          ::raise(fatal);
        },
        testing::KilledBySignal(fatal), "");
    char got[16] = {};
    const ssize_t length = ::read(ends[0], got, sizeof got);
    EXPECT_EQ(std::string(got, length > 0 ? static_cast<std::size_t>(length) : 0), "restored");
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

// A read from a line that sends nothing waits in the host; a termination signal must end it
// (and nothing else: SIGINT and SIGWINCH restart it).
void termination_ends_a_read_that_waits() {
  install_signal_handlers();
  int ends[2];
  if (::pipe(ends) != 0) std::exit(10);
  const pthread_t reader = ::pthread_self();
  std::thread sender([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::pthread_kill(reader, SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::pthread_kill(reader, SIGTERM);
  });
  char byte = 0;
  const TransferResult got = read_file(ends[0], &byte, 1);
  sender.join();
  if (got.condition != HostCondition::Interrupted || got.count != 0) std::exit(11);
  if (pending_termination_signal() != SIGTERM) std::exit(12);
  std::exit(0);
}

TEST(Signals, TerminationEndsAReadThatWaits) {
  EXPECT_EXIT(termination_ends_a_read_that_waits(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sndconv::platform
