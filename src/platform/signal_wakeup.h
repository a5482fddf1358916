#pragma once
// The parts of the signal handling that only the platform's own files use: waking a wait in
// poll() when a signal has been recorded, and putting the terminal back on a fatal signal.

namespace sndconv::platform {

// The read end of a pipe that gets a byte each time a handler records a signal, so that a
// wait in poll() on it returns at once; -1 before install_signal_handlers().
int signal_wakeup_fd();

// Empties that pipe. Called before the flags are looked at, so that a signal arriving after
// the look leaves a byte and the next poll() returns.
void drain_signal_wakeup();

// Called by the handler of a fatal signal before the program dies with it. It must do only
// what a signal handler may: write(), tcsetattr(), ioctl() on data prepared beforehand.
using FatalRestore = void (*)();
void set_fatal_restore(FatalRestore restore);

}  // namespace sndconv::platform
