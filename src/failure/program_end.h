#pragma once
// Ways of ending the program that are not failures: Break while an answer is typed, the end
// of a redirected standard input at the key wait, a termination signal. Thrown where the end
// is decided and caught by each front end's outermost loop: the dialogue's run, which closes
// the channels (and the program's entry for a stop during the last key wait), and the command
// line's, which ends a file's work with the status and the run with it; the program's entry
// then restores the terminal and exits with the status.

namespace sndconv {

struct ProgramEnd {
  int exit_status;
};

// A program ended by a signal exits with 128 + the signal's number, as a shell reports it.
constexpr int signal_exit_status(int signal_number) { return 128 + signal_number; }

// Break ends like a program stopped by SIGINT (2): a stopped run is not a success.
inline constexpr int kBreakExitStatus = signal_exit_status(2);

}  // namespace sndconv
