#pragma once
// The one test of whether work is to stop, asked between blocks of a long job (a copy, a
// conversion). Each front end says what stops it: the dialogue only a termination signal, the
// command line an interrupt too.

#include "failure/program_end.h"

namespace sndconv {

class StopCheck {
 public:
  virtual ~StopCheck() = default;
  // The exit status a stop that has come asks for, or 0 to go on.
  virtual int stop_status() = 0;

  // Ends the work with that status (ProgramEnd) when a stop has come.
  void end_if_stopped() {
    if (const int status = stop_status(); status != 0) throw ProgramEnd{status};
  }
};

}  // namespace sndconv
