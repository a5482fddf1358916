#pragma once
// Standard output as the console writes to it when it is redirected, with the column counter
// the fit rule reads there, and standard error for the reports the terminal would not show.

#include <string_view>

#include "dialogue/console/console_state.h"
#include "platform/console_ports.h"

namespace sndconv {

class StandardOutput {
 public:
  // The column is kept in `state`, which outlives this. Null streams drop what is written.
  StandardOutput(platform::OutputStream* out, platform::OutputStream* diagnostics,
                 ConsoleState& state);

  // Bytes as they are; the column counter does not move.
  void write(std::string_view bytes);
  // Characters of a printed line; the column counter moves on.
  void write_counted(std::string_view text);
  // CR LF; the column counter back to 1.
  void line_end();
  // One line on standard error, only when standard output is redirected: there the person at
  // the terminal would not see a report at all. The line end is added here.
  void diagnostic_line(std::string_view line);

 private:
  platform::OutputStream* out_;
  platform::OutputStream* diagnostics_;
  ConsoleState& state_;
};

}  // namespace sndconv
