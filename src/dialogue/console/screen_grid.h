#pragma once
// The screen's W x H character cells, the truth of what is shown. Rows and columns count
// from 1. Each cell holds a code page 437 byte; the default colours are the only colours.

#include <cstdint>
#include <string>
#include <vector>

namespace sndconv {

class ScreenGrid {
 public:
  static constexpr std::uint8_t kBlank = 0x20;

  ScreenGrid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t at(int row, int column) const;
  void set(int row, int column, std::uint8_t byte);
  // The W bytes of one row.
  std::string row_bytes(int row) const;
  // Rows 1..last_row move up by one; last_row becomes blank.
  void scroll_up(int last_row);
  void clear();

 private:
  std::size_t index(int row, int column) const;

  int width_;
  int height_;
  std::vector<std::uint8_t> cells_;
};

}  // namespace sndconv
