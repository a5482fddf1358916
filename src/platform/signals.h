#pragma once
// The signals the program reacts to. The handlers only record what arrived; the program acts
// on it at its own places (the key waits, the sample copy).

namespace sndconv::platform {

// Installs the handlers: SIGINT (Ctrl-Break), SIGTERM, SIGHUP, SIGQUIT (end the program),
// SIGWINCH (draw the screen again), SIGPIPE and SIGXFSZ ignored (a failed write is reported
// by the write itself).
void install_signal_handlers();

// SIGINT arrived since the last call.
bool take_break_request();

// SIGWINCH arrived since the last call.
bool take_resize_request();

// The number of a termination signal that has arrived, or 0.
int pending_termination_signal();

// Throws ProgramEnd with status 128 + the signal when a termination signal has arrived.
void check_termination();

}  // namespace sndconv::platform
