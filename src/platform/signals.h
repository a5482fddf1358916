#pragma once
// The signals the program reacts to. The handlers only record what arrived (and, for a stop
// and a continue, put the terminal back and take it again); the program acts on the rest at
// its own places: the key waits turn them into input events, and the sample copy asks for a
// termination between its blocks.

#include <thread>

#include "failure/stop_check.h"

namespace sndconv::platform {

// Installs the handlers: SIGINT (Ctrl-Break) and SIGWINCH (draw the screen again), restarting
// what they interrupt; SIGTERM, SIGHUP and SIGQUIT (end the program), interrupting a write
// that waits, so that a full pipe cannot keep the program from ending; SIGTSTP (the terminal
// is put back before the program stops) and SIGCONT (raw mode again, the screen drawn again);
// SIGPIPE and SIGXFSZ ignored (a failed write is reported by the write itself).
void install_signal_handlers();

// For a thread that never waits on the host (one that only computes): the signals above are
// not delivered to it, so that they reach, and interrupt, a thread that waits in a read or a
// write.
void keep_signals_from_this_thread();

// Makes SIGINT one of the signals that end the program, as for a command-line tool: it
// interrupts what waits, as they do, and its status is 128 + its number.
void end_on_interrupt();

// Sends the ending signal that has come (if one has) to `thread` too, so that a wait of that
// thread's that the signal would have ended (an open, a read, a write) ends now as well: a
// signal for the process is taken by one thread only, whichever.
void relay_termination_to(std::thread::native_handle_type thread);

// SIGINT arrived since the last call.
bool take_break_request();

// SIGWINCH or SIGCONT arrived since the last call: the screen should be drawn again.
bool take_resize_request();

// The number of a termination signal that has arrived, or 0.
int pending_termination_signal();

// The stops the signals bring: a termination signal always (128 + its number, the first one
// that came); an interrupt too (130) when `interrupt_stops`.
class SignalStopCheck final : public StopCheck {
 public:
  explicit SignalStopCheck(bool interrupt_stops) : interrupt_stops_(interrupt_stops) {}
  int stop_status() override;

 private:
  bool interrupt_stops_;
};

}  // namespace sndconv::platform
