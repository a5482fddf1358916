/*
 * Keeps the cells in one row-major vector sized at construction; at, set and row_bytes all find
 * their place through index(), which turns 1-based coordinates into an offset.
 */
#include "dialogue/console/screen_grid.h"

#include <algorithm>
#include <cassert>

namespace sndconv {

ScreenGrid::ScreenGrid(int width, int height)
    : width_(width), height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlank) {}

std::size_t ScreenGrid::index(int row, int column) const {
  assert(row >= 1 && row <= height_ && column >= 1 && column <= width_);
  // With a width of 80, row 2, column 3 gives 1 * 80 + 2 = 82.
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(column - 1);
}

std::uint8_t ScreenGrid::at(int row, int column) const { return cells_[index(row, column)]; }

void ScreenGrid::set(int row, int column, std::uint8_t byte) { cells_[index(row, column)] = byte; }

std::string ScreenGrid::row_bytes(int row) const {
  const auto start = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
  return std::string(start, start + width_);
}

void ScreenGrid::scroll_up(int last_row) {
  const auto width = static_cast<std::ptrdiff_t>(width_);
  const auto end = cells_.begin() + last_row * width;
  // The destination lies before the source, so a forward move handles the overlap. last_row has to
  // be in 1..height_; at 1 nothing moves and the row is only blanked.
  std::move(cells_.begin() + width, end, cells_.begin());
  std::fill(end - width, end, kBlank);
}

void ScreenGrid::clear() { std::fill(cells_.begin(), cells_.end(), kBlank); }

}  // namespace sndconv
