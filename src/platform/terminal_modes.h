#pragma once
// A terminal's raw mode, the one way the program takes a terminal over: its settings are saved
// first, put back at the end (by a fatal signal's handler too), and raw mode is taken again
// after a stop, when the shell has left its own settings; a terminal that refused raw mode is
// never put into it later. Raw, keys come as they are typed: no
// echo, no line editing, no signal keys, no flow control, CR stays CR. What the terminal is for
// decides the rest: the screen's keeps its output processing, and its reads return at once with
// what has come (the waits are in poll()); one used as a device passes every byte as it is,
// both ways, and its reads wait for a byte.

#include <memory>

#include "platform/host_files.h"

namespace sndconv::platform {

enum class RawFor { Screen, Device };

// A terminal's settings before raw mode, and in it.
class TerminalSettings;
struct TerminalSettingsDeleter {
  void operator()(TerminalSettings* settings) const;
};
using SavedTerminalSettings = std::unique_ptr<TerminalSettings, TerminalSettingsDeleter>;

// A terminal's settings now and the raw ones `use` wants, read before raw mode is entered so
// that whatever ends the program meanwhile can put them back. Empty for any other kind of
// handle, and for a terminal whose settings cannot be read (the status says why).
struct RawModeSettings : HostStatus {
  SavedTerminalSettings settings;
};
RawModeSettings raw_mode_settings(Handle handle, RawFor use);

// Puts the terminal into the raw mode of `settings`. A terminal that refuses is left as it was.
HostStatus enter_raw_mode(Handle handle, const TerminalSettings& settings);

// Both: `saved` receives the settings once the terminal is in raw mode, and stays empty for
// any other kind of handle or a terminal that refuses.
HostStatus set_raw_mode(Handle handle, RawFor use, SavedTerminalSettings& saved);

// Puts the settings from before raw mode back, once what was written in raw mode has left,
// and tries again when a signal interrupts that. Failures are otherwise ignored: nothing more
// can be done. Safe inside a signal handler.
void restore_terminal(Handle handle, const TerminalSettings& saved);

// Raw mode again. Safe inside a signal handler.
void take_raw_mode_again(Handle handle, const TerminalSettings& saved);

}  // namespace sndconv::platform
