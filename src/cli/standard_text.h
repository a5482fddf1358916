#pragma once
// The command line's own text: on standard error its messages and progress lines, written at
// once; on standard output what --help, --version and --info print, gathered as it comes and
// written as it fills, with its first failure kept to be told at the end. Both are written
// through the platform's one write loop.

#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace sndconv::cli {

// Writes `text` on standard error at once. A failure is not told: there is nowhere left to
// tell it.
void put_message(std::string_view text);

class StandardOutput {
 public:
  void put(std::string_view text);
  // Writes what is kept, and tells how standard output took the whole: 0 when every byte went.
  // A reader that has gone ends the program quietly (the status SIGPIPE would give), as for
  // any filter; a termination signal that cut a write short gives its own status; a full or
  // closed output is a failure, said on standard error ("write error"), status 1.
  int finish();

 private:
  // Writes what is kept; a failure before it leaves the rest unwritten.
  void write_kept();

  std::string kept_;
  bool checked_terminal_ = false;
  bool terminal_ = false;        // standard output is a terminal: each line is written at once
  platform::HostStatus failed_;  // the first write that failed, if any
};

// Standard output could not be written: the usual line on standard error, and the failure's
// status.
int write_error(const platform::HostStatus& status);

}  // namespace sndconv::cli
