#pragma once
// A line drawn in place on standard error's terminal (a file's bar, a batch's line): when it is
// due, and how it is taken back before it is drawn again. One carriage return takes back a
// line that fits its row; after the terminal has been made narrower, a terminal that rewraps
// its lines (tmux, most of today's) has spread the line over several rows, and the cursor is
// on the last of them: those rows are taken back too.

#include <chrono>
#include <string>

namespace sndconv::cli {

class DrawnLine {
 public:
  DrawnLine() : start_(std::chrono::steady_clock::now()) {}

  // It is time to draw: half a second after the start (a quick job shows no line at all),
  // then every tenth of a second, or at once after the terminal was resized.
  bool due();
  // What goes before the line's new text: the old one taken back.
  std::string before_drawing(int terminal_columns_now);
  // The line just drawn: its width in columns, on a terminal `terminal_columns` wide.
  void drawn(int columns, int terminal_columns);
  // What takes the line back, at the terminal's width now; nothing when none is shown.
  std::string taken_back(int terminal_columns_now);
  bool shown() const { return shown_; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_{};
  bool shown_ = false;
  int columns_ = 0;
  int terminal_columns_ = 0;
};

// Standard error's terminal width now (80 when it cannot be told).
int terminal_columns();

// The columns `text` takes on the terminal.
int columns_of(const std::string& text);

}  // namespace sndconv::cli
