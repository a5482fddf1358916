#include "cli/drawn_line.h"

namespace sndconv::cli {

namespace {

constexpr const char* kLineStart = "\r\x1b[K";  // the cursor to the line's start, the line blanked

}  // namespace

void DrawnLine::drawn(int columns, int terminal_columns) {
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
  const int rows = (columns_ + terminal_columns_now - 1) / terminal_columns_now;
  // Up to the line's first row, then everything from there on blanked.
  return "\r\x1b[" + std::to_string(rows - 1) + "A\x1b[J";
}

}  // namespace sndconv::cli
