#pragma once
// Standard output as the console's byte stream, and standard error for the line that tells of
// a failure when standard output goes elsewhere.

#include "platform/console_ports.h"

namespace sndconv::platform {

// Writes to file descriptor 1 at once, unbuffered; a failed write (a full disk, a closed
// pipe) loses the bytes and the program goes on.
class StdoutStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override;
};

// Writes to file descriptor 2 in the same way.
class StderrStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override;
};

}  // namespace sndconv::platform
