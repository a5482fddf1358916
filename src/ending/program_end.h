#pragma once
// Ways of ending the program that are not failures: Break while an answer is typed, the end
// of a redirected standard input at the key wait, a termination signal. Thrown where the end
// is decided and caught only by the program's entry, which closes the channels, restores the
// terminal and exits with the status.

namespace sndconv {

struct ProgramEnd {
  int exit_status;
};

// A program ended by a signal exits with 128 + the signal's number, as a shell reports it.
constexpr int signal_exit_status(int signal_number) { return 128 + signal_number; }

// Break ends like a program stopped by SIGINT (2): a stopped run is not a success.
inline constexpr int kBreakExitStatus = signal_exit_status(2);

}  // namespace sndconv
