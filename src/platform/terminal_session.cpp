#include "platform/terminal_session.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/fd_write.h"
#include "platform/host_calls.h"
#include "platform/key_input.h"
#include "platform/signal_wakeup.h"
#include "platform/speaker.h"
#include "platform/standard_descriptors.h"
#include "platform/stdout_stream.h"
#include "platform/terminal_display.h"

namespace sndconv::platform {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
// The console counts columns up to W+1 and rows up to H-1 in a byte.
constexpr int kMaxWidth = 254;
constexpr int kMaxHeight = 256;
constexpr int kMinHeight = 2;  // a text area of one row and the row below it

// What putting the terminal back needs, prepared beforehand so that a fatal signal's handler
// can use it with write(), ioctl() and tcsetattr() alone. The one piece of global state:
// the handler has no other way to reach it.
struct TerminalRestore {
  bool termios_saved = false;
  termios saved{};
  termios raw{};  // the program's own settings, taken again after a stop
  int screen_fd = -1;
  char reset[64] = {};
  std::size_t reset_length = 0;
  int speaker_fd = -1;  // a virtual console whose speaker may be sounding
};

TerminalRestore terminal_restore;

// Safe inside a signal handler.
void put_terminal_back() {
  const TerminalRestore& r = terminal_restore;
  if (r.screen_fd >= 0 && r.reset_length > 0) {
    // Nothing more can be done when it fails; a cast to void does not silence the fortified
    // write's unused-result warning, a named result does.
    [[maybe_unused]] const auto written = host_calls.write(r.screen_fd, r.reset, r.reset_length);
  }
  if (r.speaker_fd >= 0) static_cast<void>(host_calls.ioctl_value(r.speaker_fd, KIOCSOUND, 0));
  if (r.termios_saved) {
    // Keys typed but not read (during a conversion, say) must not run as shell commands.
    static_cast<void>(host_calls.tcflush(kStandardInput, TCIFLUSH));
    // A second ending signal may interrupt the drain: the settings must still go back.
    while (host_calls.tcsetattr(kStandardInput, TCSADRAIN, &r.saved) != 0 && errno == EINTR) {
    }
  }
}

// Safe inside a signal handler. After a stop the shell has the terminal in its own settings:
// raw mode again, so that Enter ends answers. A program continued in the background leaves
// the terminal alone (it would be stopped again for touching it).
void take_terminal_again() {
  const TerminalRestore& r = terminal_restore;
  if (!r.termios_saved || host_calls.tcgetpgrp(kStandardInput) != host_calls.getpgrp()) return;
  static_cast<void>(host_calls.tcsetattr(kStandardInput, TCSANOW, &r.raw));
}

bool is_virtual_console(int fd) {
  char type = 0;
  return host_calls.ioctl(fd, KDGKBTYPE, &type) == 0;
}

// The screen's terminal for writing: standard output, else the terminal of standard input.
// Sets `owned` when a descriptor was opened for it.
int screen_descriptor(bool out_tty, bool in_tty, bool& owned) {
  owned = false;
  if (out_tty) return kStandardOutput;
  if (!in_tty) return -1;
  if (const char* name = host_calls.ttyname(kStandardInput)) {
    const int fd = host_calls.open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd >= 0) {
      owned = true;
      return fd;
    }
  }
  return kStandardInput;  // terminals are mostly opened for reading and writing
}

std::optional<TerminalSize> terminal_size(int fd) {
  winsize size{};
  if (fd < 0 || host_calls.ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

void take_size(int fd, ConsolePorts& ports) {
  const std::optional<TerminalSize> size = terminal_size(fd);
  if (!size) return;
  ports.width = std::min(size->columns, kMaxWidth);
  ports.height = std::clamp(size->rows, kMinHeight, kMaxHeight);
}

// No echo, no line editing, no signal keys, no flow control, CR stays CR; reads return at
// once with what has come (the waits are in poll()).
bool enter_raw_mode() {
  termios raw{};
  if (host_calls.tcgetattr(kStandardInput, &raw) != 0) return false;
  terminal_restore.saved = raw;
  terminal_restore.termios_saved = true;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (host_calls.tcsetattr(kStandardInput, TCSADRAIN, &raw) != 0) {
    // A continue after a stop then gives the terminal its own settings back, not raw ones.
    terminal_restore.raw = terminal_restore.saved;
    return false;
  }
  terminal_restore.raw = raw;
  return true;
}

}  // namespace

struct TerminalSession::Parts {
  int screen_fd = -1;
  bool owns_screen_fd = false;
  std::unique_ptr<TerminalDisplay> display;
  std::unique_ptr<KeyInput> keys;
  StdoutStream out;
  StderrStream diagnostics;
  std::unique_ptr<Speaker> speaker;  // after the display, which a bell speaker uses
  bool restored = false;

  ~Parts() {
    speaker.reset();
    if (owns_screen_fd) host_calls.close(screen_fd);
  }
};

TerminalSession::TerminalSession(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

TerminalSession::~TerminalSession() { restore(); }

std::unique_ptr<TerminalSession> TerminalSession::open() {
  ensure_standard_descriptors();
  auto parts = std::make_unique<Parts>();
  ConsolePorts ports;
  const bool out_tty = host_calls.isatty(kStandardOutput) == 1;
  const bool in_tty = host_calls.isatty(kStandardInput) == 1;
  ports.out_redirected = !out_tty;
  ports.in_redirected = !in_tty;

  const int screen = screen_descriptor(out_tty, in_tty, parts->owns_screen_fd);
  parts->screen_fd = screen;
  take_size(screen, ports);
  if (screen >= 0) {
    const CursorShapeCodes codes =
        is_virtual_console(screen) ? CursorShapeCodes::LinuxConsole : CursorShapeCodes::Xterm;
    parts->display = std::make_unique<TerminalDisplay>(
        ports.width, ports.height,
        [screen](std::string_view bytes) { static_cast<void>(write_all(screen, bytes)); }, codes,
        [screen] { return terminal_size(screen); });
    const std::string reset = terminal_reset_sequence(codes);
    terminal_restore.reset_length = std::min(reset.size(), sizeof terminal_restore.reset);
    std::memcpy(terminal_restore.reset, reset.data(), terminal_restore.reset_length);
    terminal_restore.screen_fd = screen;
    if (ConsoleSpeaker::available(screen)) {
      parts->speaker = std::make_unique<ConsoleSpeaker>(screen);
      terminal_restore.speaker_fd = screen;
    } else {
      parts->speaker = std::make_unique<BellSpeaker>(*parts->display);
    }
  }
  set_fatal_restore(put_terminal_back);
  set_terminal_resume(take_terminal_again);

  // A terminal that refuses raw mode would hand over its keys a line at a time, echoed by
  // itself: its bytes are then read as those of a redirected standard input.
  if (in_tty && enter_raw_mode()) {
    parts->keys = std::make_unique<TerminalKeys>(kStandardInput);
  } else {
    ports.in_redirected = true;
    parts->keys = std::make_unique<RedirectedKeys>(kStandardInput);
  }

  ports.display = parts->display.get();
  ports.keys = parts->keys.get();
  ports.out = &parts->out;
  ports.diagnostics = &parts->diagnostics;
  ports.speaker = parts->speaker.get();
  auto session = std::unique_ptr<TerminalSession>(new TerminalSession(std::move(parts)));
  session->ports_ = ports;
  return session;
}

void TerminalSession::restore() {
  if (parts_->restored) return;
  parts_->restored = true;
  if (parts_->display) parts_->display->flush();
  if (parts_->speaker) parts_->speaker->stop();
  set_fatal_restore(nullptr);
  set_terminal_resume(nullptr);
  put_terminal_back();
  terminal_restore = TerminalRestore{};
}

}  // namespace sndconv::platform
