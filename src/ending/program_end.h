#pragma once
// Ways of ending the program that are not failures: Break while an answer is typed, the end
// of a redirected standard input at the key wait, a termination signal. Thrown where the end
// is decided and caught only by the program's entry, which closes the channels, restores the
// terminal and exits with the status.

namespace sndconv {

struct ProgramEnd {
  int exit_status;
};

}  // namespace sndconv
