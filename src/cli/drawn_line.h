#pragma once
// A line drawn on the terminal in place, to be taken back before it is drawn again. One
// carriage return takes back a line that fits its row; after the terminal has been made
// narrower, a terminal that rewraps its lines (tmux, most of today's) has spread the line over
// several rows, and the cursor is on the last of them: those rows are taken back too.

#include <string>

namespace sndconv::cli {

class DrawnLine {
 public:
  // The line just drawn: its width in columns, on a terminal `terminal_columns` wide.
  void drawn(int columns, int terminal_columns);
  // What takes the line back, at the terminal's width now; nothing when none is shown.
  std::string taken_back(int terminal_columns_now);
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
  int columns_ = 0;
  int terminal_columns_ = 0;
};

}  // namespace sndconv::cli
