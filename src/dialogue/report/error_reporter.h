#pragma once
// The one place where failures end: the report of a failure's code, and the ending of the
// program with its channels closed.

#include "dialogue/device_failure/device_failure.h"

namespace sndconv {

class Console;
class FileChannels;

// Where a failure the reporter could not take came from; shown in the fatal report's address.
enum class EndingStage : int {
  NormalEnd = 1,    // the channels were being closed at the normal end
  AfterReport = 2,  // ... after an error report
  AfterStop = 3,    // ... after Break or a termination signal
};

class ErrorReporter {
 public:
  ErrorReporter(Console& console, FileChannels& channels);

  bool active() const { return active_; }

  // Reports the failure: the blank line, the tone and the explanation for a known code, the
  // "unexplainable" line for any other. Returns the exit status; the caller then ends the
  // program with end_program().
  int report_error(ErrorCode code);

  // Ends the program: every open channel closed (writing out what is buffered), the tone
  // silenced. A failure while closing gets the fatal report; its code is then the exit status.
  int end_program(int exit_status, EndingStage stage);

 private:
  void fatal_report(ErrorCode code, EndingStage stage);

  Console& console_;
  FileChannels& channels_;
  bool active_ = false;
};

}  // namespace sndconv
