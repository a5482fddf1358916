#pragma once
// The screen: the grid, the cursor on it and the display that shows them. Every cell goes
// through set_cells, into the grid and onto the display together.

#include <string_view>

#include "dialogue/console/console_state.h"
#include "dialogue/console/screen_grid.h"
#include "platform/console_ports.h"

namespace sndconv {

class Screen {
 public:
  // The cursor is kept in `state`, which outlives the screen. A null display: the grid lives
  // in memory only.
  Screen(int width, int height, platform::Display* display, ConsoleState& state);

  const ScreenGrid& grid() const { return grid_; }
  const ConsoleState& state() const { return state_; }
  int width() const { return grid_.width(); }
  int height() const { return grid_.height(); }
  // The last row of the text area; row H below it is not printed on.
  int text_rows() const { return grid_.height() - 1; }

  // Consecutive cells of one row, written and drawn in one call; the run must not pass the
  // row's end. The cursor does not move.
  void set_cells(int row, int column, std::string_view bytes);
  // Characters at the cursor, moving on to the next row when one is full.
  void write(std::string_view text);
  // Bytes at the cursor as a teletype: CR, LF and BEL act, other bytes are shown.
  void teletype(std::string_view bytes);
  // The cursor to column 1 of the next row, the text area scrolling at its bottom.
  void line_end();
  // Rows 1..H-1 up by one, the last blanked.
  void scroll_text_area();
  // Puts the cursor at (row, column); column may be W+1.
  void move_cursor(int row, int column);
  void show_cursor(bool visible);
  void set_cursor_shape(platform::CursorShape shape);

  // Blanks the screen, the cursor home; the function-key line on row H when it is on.
  void clear();
  bool function_key_line() const { return function_key_line_; }
  void set_function_key_line(bool on) { function_key_line_ = on; }

  // Draws the whole grid again (the terminal changed size, or lost its contents).
  void repaint();
  // Sends what was drawn to the terminal.
  void flush();

 private:
  void draw_cursor();
  void put_char(char byte);

  ScreenGrid grid_;
  platform::Display* display_;
  ConsoleState& state_;
  bool function_key_line_ = false;
};

}  // namespace sndconv
