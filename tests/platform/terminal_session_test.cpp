#include "platform/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "platform/host_calls.h"
#include "platform/signals.h"
#include "support/child_process.h"

namespace sndconv::platform {
namespace {

// A terminal that will not take the raw settings (their lines unedited, unechoed).
int refuse_raw_settings(int fd, int when, const termios* settings) {
  if ((settings->c_lflag & ICANON) == 0) {
    errno = EIO;
    return -1;
  }
  return host_calls.tcsetattr.real()(fd, when, settings);
}

int unreadable_settings(int, termios*) {
  errno = EIO;
  return -1;
}

// The first two attempts to put line editing back are interrupted by a signal.
std::atomic<int> interruptions{0};
int interrupt_twice(int fd, int when, const termios* settings) {
  if ((settings->c_lflag & ICANON) != 0 && interruptions.fetch_add(1) < 2) {
    errno = EINTR;
    return -1;
  }
  return host_calls.tcsetattr.real()(fd, when, settings);
}

const char* line_mode(int fd) {
  termios now{};
  if (host_calls.tcgetattr.real()(fd, &now) != 0) return "unreadable";
  return (now.c_lflag & (ICANON | ECHO)) == 0 ? "raw" : "line";
}

// In a child of its own, on a new terminal that is its controlling one and the screen: opens
// a session (the terminal refusing raw mode or its settings' reading at the open), sends itself
// SIGCONT as after a stop, and restores. Says what it saw: how the keys are read, the terminal's
// mode while open and after the continue, and whether the settings came back as they were (through
// a restore that is interrupted twice, when asked).
std::string session_on_a_new_terminal(const std::string& terminal, bool refuse_at_open,
                                      bool settings_unreadable, bool restore_interrupted) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const int result = test_support::run_in_child([&]() -> int {
    ::close(report[0]);
    if (::setsid() < 0) return 1;
    const int fd = ::open(terminal.c_str(), O_RDWR);  // it becomes the controlling terminal
    if (fd < 0 || ::dup2(fd, 0) != 0 || ::dup2(fd, 1) != 1) return 2;
    termios before{};
    if (::tcgetattr(0, &before) != 0) return 3;
    std::string seen;
    std::unique_ptr<TerminalSession> session;
    {
      std::optional<ScopedHostCall<int(int, int, const termios*)>> refusal;
      std::optional<ScopedHostCall<int(int, termios*)>> unreadable;
      if (refuse_at_open) refusal.emplace(host_calls.tcsetattr, refuse_raw_settings);
      if (settings_unreadable) unreadable.emplace(host_calls.tcgetattr, unreadable_settings);
      session = TerminalSession::open();
    }
    seen += session->ports().in_redirected ? "keys as a stream" : "keys from the terminal";
    seen += std::string(", ") + line_mode(0) + " while open";
    install_signal_handlers();
    ::raise(SIGCONT);
    seen += std::string(", ") + line_mode(0) + " after a continue";
    {
      std::optional<ScopedHostCall<int(int, int, const termios*)>> interrupted;
      if (restore_interrupted) interrupted.emplace(host_calls.tcsetattr, interrupt_twice);
      session->restore();
    }
    termios after{};
    ::tcgetattr(0, &after);
    const bool same = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                      after.c_cc[VMIN] == before.c_cc[VMIN];
    seen += same ? ", settings back" : ", settings changed";
    return ::write(report[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size()) ? 0
                                                                                             : 4;
  });
  ::close(report[1]);
  std::string seen;
  char chunk[256];
  for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;) seen.append(chunk, got);
  ::close(report[0]);
  return result == 0 ? seen : "child failed with " + std::to_string(result);
}

// A terminal that refuses raw mode, or whose settings cannot be read, is read as a stream and
// never put into raw mode, not even by the continue after a stop; settings put back are
// put back even when a signal interrupts that.
TEST(TerminalSession, RawModeOnlyWhereTheTerminalTakesItAndTheSettingsAlwaysBack) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  }
  const std::string terminal = ::ptsname(master);
  struct Case {
    const char* what;
    bool refuse_at_open;
    bool settings_unreadable;
    bool restore_interrupted;
    const char* seen;
  };
  const Case cases[] = {
      {"a usual terminal", false, false, false,
       "keys from the terminal, raw while open, raw after a continue, settings back"},
      {"raw mode refused", true, false, false,
       "keys as a stream, line while open, line after a continue, settings back"},
      {"settings unreadable", false, true, false,
       "keys as a stream, line while open, line after a continue, settings back"},
      {"the restore interrupted twice", false, false, true,
       "keys from the terminal, raw while open, raw after a continue, settings back"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session_on_a_new_terminal(terminal, c.refuse_at_open, c.settings_unreadable,
                                        c.restore_interrupted),
              c.seen)
        << c.what;
  }
  ::close(master);
}

}  // namespace
}  // namespace sndconv::platform
