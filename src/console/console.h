#pragma once
// The console: the grid and cursor that everything shown goes through, the fit rule,
// wrapping and scrolling, redirected standard output, the key wait and the tone.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_state.h"
#include "console/screen_grid.h"
#include "platform/console_ports.h"

namespace sndconv {

class Console {
 public:
  explicit Console(const platform::ConsolePorts& ports);

  const ConsoleState& state() const { return state_; }
  const ScreenGrid& grid() const { return grid_; }
  int width() const { return grid_.width(); }
  int height() const { return grid_.height(); }
  // The last row of the text area; row H below it is not printed on.
  int text_rows() const { return grid_.height() - 1; }

  // The printing operations of the program.
  void clear_screen();
  void print_text(std::string_view text);
  void print_number(float value);
  void end_line();
  void print_line(std::string_view text);

  // Keys. poll_key gives the empty text when no key is waiting.
  std::string poll_key();
  void wait_for_key();
  // A Break that came during wait_for_key, taken once (the next answer line acts on it).
  bool take_held_break();
  // A line end on the screen when the cursor is not in column 1, so that what comes after the
  // program (the shell's prompt) starts on a line of its own.
  void start_fresh_line();

  // Starts a tone (frequency in Hz, duration in clock ticks) and returns at once.
  void sound_tone(int frequency, float duration);
  // Silences a sounding tone at once (the program's end).
  void silence();

  // --- For the questions and the line editor ---

  // Characters at the cursor with wrapping but no fit rule: to the screen, or to standard
  // output when it is redirected.
  void write_chars(std::string_view text);
  // One character on the screen at the cursor (moving on first when the line is full).
  void put_screen_char(std::uint8_t byte);
  // A line end on the screen alone, whatever standard output is.
  void screen_line_end();
  // A cell of the text area, written and drawn; the cursor does not move.
  void set_cell(int row, int column, std::uint8_t byte);
  // Consecutive cells of one row, written and drawn in one call (the line editor's redraw);
  // the run must not pass the row's end. The cursor does not move.
  void set_cells(int row, int column, std::string_view bytes);
  // Rows 1..H-1 up by one, the last blanked.
  void scroll_text_area();
  // Puts the console's cursor at (row, column); column may be W+1.
  void move_cursor(int row, int column);
  void show_cursor(bool visible);
  void set_cursor_shape(platform::CursorShape shape);
  // The operating system's console output: standard output when it is redirected, else
  // the screen at the cursor as a teletype (CR, LF and BEL act, other bytes are shown).
  void os_console_write(std::string_view bytes);
  // Bytes straight to standard output (nothing happens on the screen or to stream_column).
  void stream_write(std::string_view bytes);
  // One line on standard error, only when standard output is redirected: there the person at
  // the terminal would not see a report at all. The line end is added here.
  void diagnostic_line(std::string_view line);
  // The bell (code 7) through the operating system's console output.
  void beep();

  // The next input event; a termination signal ends the program here (ProgramEnd with
  // 128 + the signal's number), and a resize draws the screen again before it is given.
  platform::InputEvent next_event();
  bool key_waiting();
  void discard_waiting();

  bool function_key_line() const { return function_key_line_; }
  void set_function_key_line(bool on) { function_key_line_ = on; }

  // Draws the whole grid again (the terminal changed size, or lost its contents).
  void repaint();
  // Sends what was drawn to the terminal.
  void flush();

 private:
  void fit(std::size_t length);
  void print_item(std::string_view item);
  void screen_char(std::uint8_t byte);
  void stream_chars(std::string_view text);
  void draw_cursor();

  platform::ConsolePorts host_;
  ScreenGrid grid_;
  ConsoleState state_;
  bool function_key_line_ = false;
  bool break_held_ = false;
  std::chrono::steady_clock::time_point tone_end_{};
};

}  // namespace sndconv
