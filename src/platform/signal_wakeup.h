#pragma once
// The parts of the signal handling that only the platform's own files use: waking a wait in
// poll() when a signal has been recorded, putting the terminal back on a fatal signal or a
// stop and taking it again on a continue, and giving up writes once the program is ending.

#include <string_view>

namespace sndconv::platform {

// The read end of a pipe that gets a byte each time a handler records a signal, so that a
// wait in poll() on it returns at once; -1 before install_signal_handlers().
int signal_wakeup_fd();

// Empties that pipe. Called before the flags are looked at, so that a signal arriving after
// the look leaves a byte and the next poll() returns.
void drain_signal_wakeup();

// Called from a signal handler: it must do only what a handler may (write(), tcsetattr(),
// ioctl() on data prepared beforehand).
using TerminalHook = void (*)();
// Puts the terminal back: before the program dies of a fatal signal, and before it stops.
void set_fatal_restore(TerminalHook restore);
// Takes the terminal again (raw mode) when the program continues after a stop.
void set_terminal_resume(TerminalHook resume);

// Once a termination signal has arrived, a write to `fd` is given up where it would wait
// (a pipe whose reader stopped reading): the program is ending and nothing else would wake
// it. True when the next write to `fd` should not be tried.
bool write_given_up(int fd);

}  // namespace sndconv::platform
