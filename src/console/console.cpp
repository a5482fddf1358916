/*
 * Keeps the screen as a grid of cells with a cursor, and mirrors changes to the host's display
 * where there is one. Printed items pass through fit(), which may start a new line, then
 * write_chars(), which sends them to the grid or, when standard output is redirected, to the
 * stream with its own column counter. Drawing is buffered until flush(), which next_event() also
 * calls before it waits. Key input and the end of the program meet in next_event() and its
 * callers, which throw ProgramEnd. Tones run in the background, with their end time kept so that
 * the next one can wait for it.
 */
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "console/number_text.h"
#include "ending/error_code.h"
#include "ending/program_end.h"

namespace sndconv {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kBell = 7;
constexpr int kMaxStreamColumn = 255;  // the counter is a byte; it stops there

// One clock tick is 65536 periods of the 1193180 Hz timer; the tone counts in 1/32 ticks.
constexpr double kTimerHz = 1193180.0;
// About 0.0549 seconds, or 18.2 ticks a second.
constexpr double kTickSeconds = 65536.0 / kTimerHz;

}  // namespace

Console::Console(const platform::ConsolePorts& ports)
    : host_(ports), grid_(ports.width, ports.height) {
  state_.out_redirected = ports.out_redirected;
  state_.in_redirected = ports.in_redirected;
}

void Console::draw_cursor() {
  if (host_.display == nullptr) return;
  // The column may be W+1 after a full line; the drawn cursor then stays on the last cell.
  host_.display->move_cursor(state_.row, std::min(state_.column, width()));
}

void Console::flush() {
  if (host_.display != nullptr) host_.display->flush();
}

void Console::clear_screen() {
  grid_.clear();
  state_.row = 1;
  state_.column = 1;
  // The cursor first: a terminal smaller than the grid shows the rows around it.
  draw_cursor();
  if (host_.display != nullptr) host_.display->clear_all();
  if (function_key_line_) {
    // Key numbers 1..W/8, eight columns each; the labels after them are empty.
    for (int key = 1; key <= width() / 8; ++key) {
      // With 80 columns, keys 1 to 10 stand at columns 1, 9 and so on to 73. The row lies below
      // the text area, so scrolling leaves it alone.
      set_cells(height(), 1 + (key - 1) * 8, std::to_string(key));
    }
  }
  draw_cursor();
  flush();
}

void Console::scroll_text_area() {
  grid_.scroll_up(text_rows());
  if (host_.display != nullptr) host_.display->scroll_up(text_rows());
}

void Console::screen_line_end() {
  state_.column = 1;
  // On the last text row the cursor stays and the text moves up instead.
  if (state_.row < text_rows()) {
    ++state_.row;
  } else {
    scroll_text_area();
  }
  draw_cursor();
}

void Console::screen_char(std::uint8_t byte) {
  // The wrap is put off until another character comes, so filling the last cell of the bottom text
  // row does not scroll it yet.
  if (state_.column > width()) screen_line_end();
  set_cell(state_.row, state_.column, byte);
  ++state_.column;
}

void Console::put_screen_char(std::uint8_t byte) {
  screen_char(byte);
  draw_cursor();
}

void Console::set_cell(int row, int column, std::uint8_t byte) {
  const char cell = static_cast<char>(byte);
  set_cells(row, column, std::string_view(&cell, 1));
}

void Console::set_cells(int row, int column, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The grid is written even without a display, and repaint() draws from it, so nothing may be
    // drawn past it.
    grid_.set(row, column + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]));
  }
  if (host_.display != nullptr && !bytes.empty()) host_.display->put_cells(row, column, bytes);
}

void Console::stream_write(std::string_view bytes) {
  if (host_.out != nullptr && !bytes.empty()) host_.out->write(bytes);
}

void Console::diagnostic_line(std::string_view line) {
  if (!state_.out_redirected || host_.diagnostics == nullptr) return;
  std::string text(line);
  text += '\n';
  host_.diagnostics->write(text);
}

void Console::stream_chars(std::string_view text) {
  stream_write(text);
  state_.stream_column =
      std::min(kMaxStreamColumn, state_.stream_column + static_cast<int>(text.size()));
}

void Console::fit(std::size_t length) {
  const int used = (state_.out_redirected ? state_.stream_column : state_.column) - 1;
  // At width 80 and column 75, 6 columns are left: an item of 6 stays, one of 7 starts a new line.
  // At column 1 nothing is gained by moving, so a longer item is left to wrap on the screen. The
  // grid's width rules a redirected output too.
  if (static_cast<long>(length) > width() - used && used > 0) end_line();
}

void Console::write_chars(std::string_view text) {
  if (state_.out_redirected) {
    stream_chars(text);
    return;
  }
  // Batch the cells of a run on one row into a single drawing call.
  while (!text.empty()) {
    // This leaves at least one free cell, so each pass takes some text and the loop ends.
    if (state_.column > width()) screen_line_end();
    const auto room = static_cast<std::size_t>(width() - state_.column + 1);
    const std::string_view piece = text.substr(0, room);
    set_cells(state_.row, state_.column, piece);
    state_.column += static_cast<int>(piece.size());
    text.remove_prefix(piece.size());
  }
  draw_cursor();
}

void Console::print_item(std::string_view item) {
  fit(item.size());
  write_chars(item);
  flush();
}

void Console::print_text(std::string_view text) { print_item(text); }

void Console::print_number(float value) { print_item(number_text(value)); }

void Console::end_line() {
  if (state_.out_redirected) {
    // The screen and its cursor stay as they are; only the stream's counter goes back to 1.
    stream_write("\r\n");
    state_.stream_column = 1;
    return;
  }
  screen_line_end();
  flush();
}

void Console::print_line(std::string_view text) {
  print_text(text);
  end_line();
}

// Not flushed here: the move shows at the next flush, at the latest when next_event() waits.
void Console::move_cursor(int row, int column) {
  state_.row = row;
  state_.column = column;
  draw_cursor();
}

void Console::show_cursor(bool visible) {
  if (host_.display != nullptr) host_.display->show_cursor(visible);
}

void Console::set_cursor_shape(platform::CursorShape shape) {
  if (host_.display != nullptr) host_.display->set_cursor_shape(shape);
}

void Console::beep() {
  const char bell = static_cast<char>(kBell);
  // When standard output is redirected, the byte 7 goes into it and no bell sounds.
  os_console_write(std::string_view(&bell, 1));
}

void Console::os_console_write(std::string_view bytes) {
  if (state_.out_redirected) {
    stream_write(bytes);
    return;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kCarriageReturn) {
      state_.column = 1;
    } else if (byte == kLineFeed) {
      // A line feed keeps the column, but screen_line_end() resets it, so it is saved first. W+1
      // becomes W; otherwise the next character would wrap and move down a second line.
      const int column = std::min(state_.column, width());
      screen_line_end();
      state_.column = column;
    } else if (byte == kBell) {
      if (host_.display != nullptr) host_.display->bell();
    } else {
      screen_char(byte);
    }
  }
  draw_cursor();
  flush();
}

platform::InputEvent Console::next_event() {
  // What was printed, such as a prompt, must be visible before the wait.
  flush();
  // Without a key source the input counts as ended, so poll_key() and wait_for_key() end the
  // program instead of waiting for ever.
  if (host_.keys == nullptr) return {platform::InputEventKind::EndOfInput, {}};
  platform::InputEvent event = host_.keys->next_event();
  if (event.kind == platform::InputEventKind::Terminate) {
    throw ProgramEnd{signal_exit_status(event.signal_number)};
  }
  if (event.kind == platform::InputEventKind::Resize) repaint();
  return event;
}

bool Console::key_waiting() { return host_.keys != nullptr && host_.keys->key_waiting(); }

void Console::discard_waiting() {
  if (host_.keys != nullptr) host_.keys->discard_waiting();
}

// Takes one event at most, so the empty text also comes back for a Break or a resize; a Break met
// here is not held for the next answer line.
std::string Console::poll_key() {
  // A redirected standard input is read byte by byte, waiting for each.
  if (!state_.in_redirected && !key_waiting()) return {};
  const platform::InputEvent event = next_event();
  switch (event.kind) {
    case platform::InputEventKind::Key:
      return event.key;
    case platform::InputEventKind::EndOfInput:
      throw ProgramEnd{0};
    case platform::InputEventKind::Break:
    case platform::InputEventKind::Resize:
    case platform::InputEventKind::Terminate:  // next_event has ended the program
      return {};
  }
  return {};
}

void Console::wait_for_key() {
  // Blocks in the host until a key comes; Ctrl-Break and a resize do not end the wait. A
  // Break is held for the next answer line, which it ends.
  for (;;) {
    const platform::InputEvent event = next_event();
    if (event.kind == platform::InputEventKind::Key) return;
    if (event.kind == platform::InputEventKind::Break) break_held_ = true;
    if (event.kind == platform::InputEventKind::EndOfInput) throw ProgramEnd{0};
  }
}

bool Console::take_held_break() {
  const bool held = break_held_;
  break_held_ = false;
  return held;
}

void Console::start_fresh_line() {
  if (state_.out_redirected || state_.column == 1) return;
  screen_line_end();
  flush();
}

// The duration is checked before the frequency: 0 silences the speaker whatever the frequency is,
// and one that rounds to no units returns without stopping a tone or checking the frequency.
void Console::sound_tone(int frequency, float duration) {
  const double ticks = duration;
  if (ticks < 0) raise_failure(ErrorCode::IllegalFunctionCall);
  if (ticks == 0) {
    silence();
    return;
  }
  if (std::nearbyint(ticks) > 65535.0) raise_failure(ErrorCode::IllegalFunctionCall);
  // Units are 22nds of a tick: a duration of 18.2 gives 400, and 0.02 gives 0.
  const double units = std::min(65535.0, std::nearbyint(ticks * 22.0));
  if (units == 0) return;
  // A tone still sounding is waited for.
  std::this_thread::sleep_until(tone_end_);
  // Checked after the wait, so a bad frequency fails only once the tone before it has ended. 0
  // passes, as a rest.
  if (frequency < 0 || (frequency >= 1 && frequency <= 36)) {
    raise_failure(ErrorCode::IllegalFunctionCall);
  }
  const auto u = static_cast<long>(units);
  // 400 units become 600 periods, or 18.75 ticks, about 1.03 seconds.
  const long periods = u + u / 2;  // each a 32nd of a clock tick
  const auto length = std::chrono::microseconds(
      static_cast<long long>(std::llround(static_cast<double>(periods) * kTickSeconds / 32.0 * 1e6)));
  // Set for a rest and without a speaker too, so the next tone still waits its time.
  tone_end_ = std::chrono::steady_clock::now() + length;
  if (frequency != 0 && host_.speaker != nullptr) {
    // The timer divides its clock by a whole number, so the pitch is a little off.
    host_.speaker->start(static_cast<int>(kTimerHz / frequency), length);
  }
}

void Console::silence() {
  // Clearing the end time lets the next tone start without waiting for the one cut off.
  tone_end_ = {};
  if (host_.speaker != nullptr) host_.speaker->stop();
}

void Console::repaint() {
  if (host_.display == nullptr) return;
  draw_cursor();
  host_.display->clear_all();
  // Runs through row H, so the function key line comes back as well as the text area.
  for (int row = 1; row <= height(); ++row) {
    host_.display->put_cells(row, 1, grid_.row_bytes(row));
  }
  draw_cursor();
  flush();
}

}  // namespace sndconv
