#pragma once
// The console: the printing operations of the program, with the fit rule, on the screen or on
// a redirected standard output. Its parts (the screen, the keys, standard output, the tone)
// are handed to those that need one of them alone.

#include <string_view>

#include "dialogue/console/console_keys.h"
#include "dialogue/console/console_state.h"
#include "dialogue/console/screen.h"
#include "dialogue/console/screen_grid.h"
#include "dialogue/console/standard_output.h"
#include "dialogue/console/tone.h"
#include "platform/console_ports.h"

namespace sndconv {

class Console {
 public:
  explicit Console(const platform::ConsolePorts& ports);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const ConsoleState& state() const { return state_; }
  const ScreenGrid& grid() const { return screen_.grid(); }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  ConsoleKeys& keys() { return keys_; }
  StandardOutput& output() { return output_; }
  Tone& tone() { return tone_; }

  // The printing operations of the program: an item that does not fit in what is left of
  // the line starts a new one.
  void clear_screen();
  void print_text(std::string_view text);
  void print_number(float value);
  void end_line();
  void print_line(std::string_view text);

  // Characters at the cursor with wrapping but no fit rule: to the screen, or to standard
  // output when it is redirected.
  void write_chars(std::string_view text);
  // The operating system's console output (see os_console.h).
  void os_console_write(std::string_view bytes);
  // A line end on the screen when the cursor is not in column 1, so that what comes after the
  // program (the shell's prompt) starts on a line of its own.
  void start_fresh_line();
  // Sends what was drawn to the terminal.
  void flush();

 private:
  void print_item(std::string_view item);

  ConsoleState state_;  // before the parts, which keep their cursor and column in it
  Screen screen_;
  ConsoleKeys keys_;
  StandardOutput output_;
  Tone tone_;
};

}  // namespace sndconv
