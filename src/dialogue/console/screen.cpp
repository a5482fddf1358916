/*
 * Keeps the grid and the display in step, and works on the grid alone when the display is null.
 * The cursor lives in the shared ConsoleState, where Console's fit rule reads the column left by
 * writing here. Drawing waits for flush, which clear, teletype and repaint call themselves.
 */
#include "dialogue/console/screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace sndconv {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBell = 7;

}  // namespace

Screen::Screen(int width, int height, platform::Display* display, ConsoleState& state)
    : grid_(width, height), display_(display), state_(state) {}

void Screen::draw_cursor() {
  if (display_ == nullptr) return;
  // Column W+1 exists only in the state; the display gets the last real column instead.
  display_->move_cursor(state_.row, std::min(state_.column, width()));
}

void Screen::flush() {
  if (display_ != nullptr) display_->flush();
}

void Screen::set_cells(int row, int column, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    grid_.set(row, column + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]));
  }
  if (display_ != nullptr && !bytes.empty()) display_->put_cells(row, column, bytes);
}

void Screen::clear() {
  grid_.clear();
  state_.row = 1;
  state_.column = 1;
  // The cursor first: a terminal smaller than the grid shows the rows around it.
  draw_cursor();
  if (display_ != nullptr) display_->clear_all();
  if (function_key_line_) {
    // Key numbers 1..W/8, eight columns each; the labels after them are empty.
    for (int key = 1; key <= width() / 8; ++key) {
      set_cells(height(), 1 + (key - 1) * 8, std::to_string(key));
    }
  }
  draw_cursor();
  flush();
}

void Screen::scroll_text_area() {
  // The cursor row stays as it is, so a caller that tracks rows must move its own up by one, as
  // the line editor does.
  grid_.scroll_up(text_rows());
  if (display_ != nullptr) display_->scroll_up(text_rows());
}

void Screen::line_end() {
  state_.column = 1;
  if (state_.row < text_rows()) {
    ++state_.row;
  } else {
    scroll_text_area();
  }
  draw_cursor();
}

void Screen::put_char(char byte) {
  if (state_.column > width()) line_end();
  set_cells(state_.row, state_.column, std::string_view(&byte, 1));
  ++state_.column;
}

void Screen::write(std::string_view text) {
  // Batch the cells of a run on one row into a single drawing call.
  while (!text.empty()) {
    if (state_.column > width()) line_end();
    // With width 80 and column 78, room is 3: five characters fill cells 78 to 80, the column
    // becomes 81, and the next round ends the line and writes the other two. Exactly three would
    // leave 81 standing, with no new row yet.
    const auto room = static_cast<std::size_t>(width() - state_.column + 1);
    const std::string_view piece = text.substr(0, room);
    set_cells(state_.row, state_.column, piece);
    state_.column += static_cast<int>(piece.size());
    text.remove_prefix(piece.size());
  }
  draw_cursor();
}

void Screen::teletype(std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte == kCarriageReturn) {
      state_.column = 1;
    } else if (byte == kLineFeed) {
      // A line feed keeps the column. Left at W+1, it would make the next character end the line
      // again and skip a row.
      const int column = std::min(state_.column, width());
      line_end();
      state_.column = column;
    } else if (byte == kBell) {
      if (display_ != nullptr) display_->bell();
    } else {
      put_char(byte);
    }
  }
  draw_cursor();
  flush();
}

void Screen::move_cursor(int row, int column) {
  state_.row = row;
  state_.column = column;
  draw_cursor();
}

void Screen::show_cursor(bool visible) {
  if (display_ != nullptr) display_->show_cursor(visible);
}

void Screen::set_cursor_shape(platform::CursorShape shape) {
  if (display_ != nullptr) display_->set_cursor_shape(shape);
}

void Screen::repaint() {
  if (display_ == nullptr) return;
  draw_cursor();
  display_->clear_all();
  for (int row = 1; row <= height(); ++row) {
    // Row H is included, so the function-key line comes back from the grid.
    display_->put_cells(row, 1, grid_.row_bytes(row));
  }
  draw_cursor();
  flush();
}

}  // namespace sndconv
