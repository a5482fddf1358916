/*
 * Works out a terminal's raw settings beside its present ones and switches between the two.
 * raw_mode_settings only reads, and keeps both in one object; entering, restoring and re-entering
 * each apply one half of it. set_raw_mode joins reading and entering, and hands the object over
 * only after both succeed.
 */
#include "platform/terminal_modes.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include "platform/host_calls.h"

namespace sndconv::platform {

class TerminalSettings {
 public:
  TerminalSettings(const termios& before, const termios& raw, RawFor use)
      : before_(before), raw_(raw), use_(use) {}
  const termios& before() const { return before_; }
  const termios& raw() const { return raw_; }
  RawFor use() const { return use_; }

 private:
  termios before_;
  termios raw_;
  RawFor use_;
};

// Defined here because the header only declares TerminalSettings, and delete needs the complete
// type.
void TerminalSettingsDeleter::operator()(TerminalSettings* settings) const { delete settings; }

namespace {

termios raw_settings(termios settings, RawFor use) {
  if (use == RawFor::Device) {
    ::cfmakeraw(&settings);
    return settings;
  }
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // With VMIN and VTIME both 0, a read that finds no key returns 0 bytes, just as at end of file.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

RawModeSettings raw_mode_settings(Handle handle, RawFor use) {
  RawModeSettings result;
  if (host_calls.isatty(handle) != 1) return result;
  termios before{};
  if (host_calls.tcgetattr(handle, &before) != 0) {
    return failing_with<RawModeSettings>(status_from_errno(errno));
  }
  result.settings.reset(new TerminalSettings(before, raw_settings(before, use), use));
  return result;
}

HostStatus enter_raw_mode(Handle handle, const TerminalSettings& settings) {
  // The screen's bytes written before raw mode leave as they were meant to.
  const int when = settings.use() == RawFor::Screen ? TCSADRAIN : TCSANOW;
  if (host_calls.tcsetattr(handle, when, &settings.raw()) != 0) return status_from_errno(errno);
  return {};
}

HostStatus set_raw_mode(Handle handle, RawFor use, SavedTerminalSettings& saved) {
  RawModeSettings raw = raw_mode_settings(handle, use);
  // For a handle that is no terminal the settings are null without an error, so the caller must
  // look at saved, which is left untouched, to learn whether raw mode is on.
  if (!raw.ok() || !raw.settings) return raw;
  if (const HostStatus entered = enter_raw_mode(handle, *raw.settings); !entered.ok()) {
    return entered;
  }
  saved = std::move(raw.settings);
  return {};
}

void restore_terminal(Handle handle, const TerminalSettings& saved) {
  // Drained first, so the bytes written in raw mode leave untranslated.
  while (host_calls.tcsetattr(handle, TCSADRAIN, &saved.before()) != 0 && errno == EINTR) {
  }
}

void take_raw_mode_again(Handle handle, const TerminalSettings& saved) {
  static_cast<void>(host_calls.tcsetattr(handle, TCSANOW, &saved.raw()));
}

}  // namespace sndconv::platform
