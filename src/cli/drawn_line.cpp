/*
 * Decides when a line on standard error is redrawn and builds the text that removes the old one;
 * the caller does the writing. One drawing runs through due, before_drawing, the write and then
 * drawn, which records the widths the next taken_back needs. Taking the line back also clears
 * shown_, so a second call returns nothing until drawn is called again.
 */
#include "cli/drawn_line.h"

#include <algorithm>
#include <string_view>

#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/text_columns.h"

namespace sndconv::cli {

namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);
constexpr int kUnknownWidth = 80;
constexpr const char* kLineStart = "\r\x1b[K";  // the cursor to the line's start, the line blanked

}  // namespace

bool DrawnLine::due() {
  const auto now = std::chrono::steady_clock::now();
  const bool resized = platform::take_resize_request();
  return now - start_ >= kQuietTime && (resized || now - last_drawn_ >= kRedrawTime);
}

std::string DrawnLine::before_drawing(int terminal_columns_now) {
  return shown_ ? taken_back(terminal_columns_now) : std::string(kLineStart);
}

void DrawnLine::drawn(int columns, int terminal_columns) {
  last_drawn_ = std::chrono::steady_clock::now();
  shown_ = true;
  columns_ = columns;
  terminal_columns_ = terminal_columns;
}

std::string DrawnLine::taken_back(int terminal_columns_now) {
  if (!shown_) return {};
  shown_ = false;
  if (terminal_columns_now <= 0 || terminal_columns_now >= terminal_columns_ ||
      columns_ <= terminal_columns_now) {
    return kLineStart;
  }
  // Rounded up: 70 columns on a terminal now 30 wide make (70 + 29) / 30 = 3 rows, so the cursor
  // goes up 2. The line is wider than the terminal here, so rows is at least 2 and the move is
  // never 0.
  const int rows = (columns_ + terminal_columns_now - 1) / terminal_columns_now;
  // Up to the line's first row, then everything from there on blanked.
  return "\r\x1b[" + std::to_string(rows - 1) + "A\x1b[J";
}

int terminal_columns() { return platform::standard_error_columns().value_or(kUnknownWidth); }

int columns_of(const std::string& text) { return platform::text_columns(text); }

}  // namespace sndconv::cli
