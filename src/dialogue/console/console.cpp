/*
 * Sends printed text to the screen or to a redirected standard output, chosen by one flag in the
 * shared ConsoleState. Printed items pass the fit rule in print_item, then write_chars, then a
 * flush. write_chars used alone wraps without that rule and leaves the flush to its caller.
 */
#include "dialogue/console/console.h"

#include "dialogue/console/number_text.h"
#include "dialogue/console/os_console.h"

namespace sndconv {

namespace {

ConsoleState initial_state(const platform::ConsolePorts& ports) {
  ConsoleState state;
  state.out_redirected = ports.out_redirected;
  state.in_redirected = ports.in_redirected;
  return state;
}

}  // namespace

Console::Console(const platform::ConsolePorts& ports)
    : state_(initial_state(ports)),
      screen_(ports.width, ports.height, ports.display, state_),
      keys_(ports.keys, screen_),
      output_(ports.out, ports.diagnostics, state_),
      tone_(ports.speaker) {}

void Console::flush() { screen_.flush(); }

void Console::clear_screen() { screen_.clear(); }

void Console::write_chars(std::string_view text) {
  if (state_.output_on_screen()) {
    screen_.write(text);
  } else {
    output_.write_counted(text);
  }
}

void Console::print_item(std::string_view item) {
  const int used = (state_.output_on_screen() ? state_.column : state_.stream_column) - 1;
  // With width 80 and column 75, used is 74 and 6 cells are left: an item of 7 moves to a new
  // line, one of 6 stays. At column 1 used is 0, so an overlong item wraps in place with no empty
  // row before it.
  if (static_cast<long>(item.size()) > screen_.width() - used && used > 0) end_line();
  write_chars(item);
  flush();
}

void Console::print_text(std::string_view text) { print_item(text); }

void Console::print_number(float value) { print_item(number_text(value)); }

void Console::end_line() {
  if (!state_.output_on_screen()) {
    output_.line_end();
    return;
  }
  screen_.line_end();
  flush();
}

void Console::print_line(std::string_view text) {
  print_text(text);
  end_line();
}

void Console::os_console_write(std::string_view bytes) {
  sndconv::os_console_write(screen_, output_, bytes);
}

void Console::start_fresh_line() {
  // The screen is on a terminal also when standard output goes to a log: it shows the typing.
  if (!state_.answers_shown() || state_.column == 1) return;
  screen_.line_end();
  flush();
}

}  // namespace sndconv
