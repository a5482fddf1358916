#include "platform/terminal_display.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"

// The sequences sent (ESC written as ^[, n and m decimal numbers):
//   ^[ [ n ; m H        cursor to row n, column m (^[ [ n H for column 1)
//   ^[ [ K              erase from the cursor to the end of its row
//   ^[ [ H ^[ [ 2 J     cursor home, erase the whole screen
//   ^[ [ 1 ; n r        scroll region rows 1..n (the cursor goes home)
//   ^[ D                index: at the region's bottom row, scrolls the region up one row
//   ^[ [ r              scroll region back to the whole screen (the cursor goes home)
//   ^[ 7 ... ^[ 8       save and restore the cursor's place
//   ^[ [ ? 25 l / h     hide / show the cursor
//   ^[ [ 4 SP q, ^[ [ 2 SP q, ^[ [ 0 SP q      underline / block / the terminal's own shape
//   ^[ [ ? 2 c, ^[ [ ? 4 c, ^[ [ ? 0 c          the same on the Linux console (the block is
//                                               half the cell's height there)
//   BEL (7)             the bell
// Nothing sets colours: the terminal's default colours stand for the PC's grey on black.

namespace sndconv::platform {

namespace {

constexpr std::string_view kEraseToRowEnd = "\x1b[K";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kIndex = "\x1b" "D";
constexpr std::string_view kWholeScreenRegion = "\x1b[r";
constexpr std::string_view kSaveCursor = "\x1b" "7";
constexpr std::string_view kRestoreCursor = "\x1b" "8";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kBell = "\a";
// A blank run to the row's end is erased instead of written when it is longer than this.
constexpr std::size_t kEraseThreshold = kEraseToRowEnd.size();

std::string_view shape_sequence(CursorShapeCodes codes, std::optional<CursorShape> shape) {
  if (codes == CursorShapeCodes::LinuxConsole) {
    if (!shape) return "\x1b[?0c";
    return *shape == CursorShape::Block ? "\x1b[?4c" : "\x1b[?2c";
  }
  if (!shape) return "\x1b[0 q";
  return *shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";
}

bool is_blank(char cell) { return cell == ' ' || cell == '\0'; }

// The first column shown once the cursor has left the columns shown: of the views that start
// at column 1, 1 + step, 1 + 2 step, ... (step: half the terminal's width), the leftmost that
// holds the cursor, so that column 1 stays in view while the cursor fits there and the cursor
// otherwise stands in the right half, with what was typed before it in view. Each move draws
// the terminal again, so the view moves by a step rather than a column at a time.
int first_column_for(int column, int grid_width, int shown_width) {
  const int step = std::max(1, shown_width / 2);
  const int beyond = column - shown_width;  // columns past what the first view shows
  const int steps = beyond > 0 ? (beyond + step - 1) / step : 0;
  return std::min(1 + steps * step, grid_width - shown_width + 1);
}

}  // namespace

TerminalDisplay::TerminalDisplay(int width, int height, Writer writer,
                                 CursorShapeCodes shape_codes, SizeSource size_source)
    : width_(width),
      height_(height),
      writer_(std::move(writer)),
      shape_codes_(shape_codes),
      size_source_(std::move(size_source)),
      shown_width_(width),
      shown_height_(height),
      terminal_rows_(height),
      cells_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' ')) {
  take_terminal_size();
}

void TerminalDisplay::take_terminal_size() {
  if (!size_source_) return;
  const std::optional<TerminalSize> size = size_source_();
  if (!size || size->columns < 1 || size->rows < 1) return;
  shown_width_ = std::min(width_, size->columns);
  shown_height_ = std::min(height_, size->rows);
  terminal_rows_ = size->rows;
  top_ = std::clamp(top_, 1, height_ - shown_height_ + 1);
  left_ = std::clamp(left_, 1, width_ - shown_width_ + 1);
}

bool TerminalDisplay::place_view() {
  if (!wanted_at_) return false;
  const Place before{top_, left_};
  const int row = wanted_at_->row;
  if (row < top_) top_ = row;
  if (row > bottom()) top_ = row - shown_height_ + 1;
  top_ = std::clamp(top_, 1, height_ - shown_height_ + 1);
  const int column = wanted_at_->column;
  if (column < left_ || column > right()) left_ = first_column_for(column, width_, shown_width_);
  return Place{top_, left_} != before;
}

void TerminalDisplay::redraw_shown_rows() {
  bytes_ += kClearScreen;
  terminal_at_ = Place{1, 1};
  // The terminal is blank now: each row's cells up to its last glyph are enough.
  for (int row = top_; row <= bottom(); ++row) {
    const std::string_view cells = cells_[static_cast<std::size_t>(row - 1)];
    const auto last = std::find_if_not(cells.rbegin(), cells.rend(), is_blank);
    const auto glyphs = static_cast<std::size_t>(cells.rend() - last);
    if (glyphs > 0) draw_cells(row, 1, cells.substr(0, glyphs));
  }
}

void TerminalDisplay::go_to(Place place) {
  if (terminal_at_ == place) return;
  bytes_ += "\x1b[";
  bytes_ += std::to_string(place.row);
  if (place.column != 1) {
    bytes_ += ';';
    bytes_ += std::to_string(place.column);
  }
  bytes_ += 'H';
  terminal_at_ = place;
}

void TerminalDisplay::put_cells(int row, int column, std::string_view cells) {
  if (row < 1 || row > height_ || column < 1 || column > width_) return;
  cells = cells.substr(0, static_cast<std::size_t>(width_ - column + 1));
  if (cells.empty()) return;
  cells_[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1),
                                                    cells.size(), cells);
  draw_cells(row, column, cells);
}

void TerminalDisplay::draw_cells(int row, int column, std::string_view cells) {
  if (row < top_ || row > bottom() || column > right()) return;
  if (column < left_) {
    const auto hidden = static_cast<std::size_t>(left_ - column);
    if (hidden >= cells.size()) return;
    cells.remove_prefix(hidden);
    column = left_;
  }
  cells = cells.substr(0, static_cast<std::size_t>(right() - column + 1));
  if (cells.empty()) return;
  const int terminal_row = row - top_ + 1;
  const int terminal_column = column - left_ + 1;
  go_to({terminal_row, terminal_column});
  // Blanks that run to the row's end are cheaper erased than written.
  const bool reaches_end = column + static_cast<int>(cells.size()) - 1 == right();
  std::size_t shown = cells.size();
  if (reaches_end) {
    const auto last = std::find_if_not(cells.rbegin(), cells.rend(), is_blank);
    const auto blanks = static_cast<std::size_t>(last - cells.rbegin());
    if (blanks > kEraseThreshold) shown -= blanks;
  }
  for (std::size_t i = 0; i < shown; ++i) {
    bytes_ += cp437_to_utf8(static_cast<unsigned char>(cells[i]));
  }
  const int next = terminal_column + static_cast<int>(shown);
  if (shown < cells.size()) {
    bytes_ += kEraseToRowEnd;
    terminal_at_ = Place{terminal_row, next};
  } else if (next > shown_width_) {
    terminal_at_.reset();  // waiting to wrap: the next write must place the cursor first
  } else {
    terminal_at_ = Place{terminal_row, next};
  }
}

void TerminalDisplay::scroll_up(int last_row) {
  last_row = std::clamp(last_row, 1, height_);
  const auto width = static_cast<std::size_t>(width_);
  cells_.erase(cells_.begin());
  cells_.insert(cells_.begin() + (last_row - 1), std::string(width, ' '));
  // The terminal moves the rows it shows; the row that comes up into the last of them from
  // below is drawn from the cells kept.
  const int shown_last = std::min(last_row, bottom());
  if (shown_last < top_) return;  // none of the rows that moved is shown
  const std::string& coming_up = cells_[static_cast<std::size_t>(shown_last - 1)];
  if (shown_last == top_) {
    draw_cells(shown_last, 1, coming_up);
    return;
  }
  index_rows(shown_last - top_ + 1);
  if (shown_last < last_row) draw_cells(shown_last, 1, coming_up);
}

void TerminalDisplay::index_rows(int last_row) {
  // Without a region only when the rows are all of the grid's and all of the terminal's.
  const bool whole_screen = last_row == height_ && last_row == terminal_rows_;
  if (!whole_screen) {
    bytes_ += "\x1b[1;";
    bytes_ += std::to_string(last_row);
    bytes_ += 'r';
    terminal_at_.reset();
  }
  go_to({last_row, 1});
  bytes_ += kIndex;
  if (whole_screen) return;  // the index left the cursor where it was
  bytes_ += kWholeScreenRegion;
  terminal_at_.reset();
}

void TerminalDisplay::clear_all() {
  take_terminal_size();
  place_view();
  for (std::string& row : cells_) row.assign(static_cast<std::size_t>(width_), ' ');
  bytes_ += kClearScreen;
  terminal_at_ = Place{1, 1};
  // A clear also starts the repaint after a stop, when the terminal had its own cursor back
  // for a while: the cursor's shape and a hidden cursor are told again.
  shape_sent_.reset();
  visible_sent_ = true;
}

void TerminalDisplay::move_cursor(int row, int column) {
  wanted_at_ = Place{std::clamp(row, 1, height_), std::clamp(column, 1, width_)};
}

void TerminalDisplay::show_cursor(bool visible) { visible_ = visible; }

void TerminalDisplay::set_cursor_shape(CursorShape shape) { shape_ = shape; }

void TerminalDisplay::bell() { bytes_ += kBell; }

void TerminalDisplay::flush() {
  // Visibility is settled for the whole batch: hidden before the drawing, shown after it.
  // A hide and a show within one batch cancel out.
  std::string batch;
  if (!visible_ && visible_sent_) batch += kHideCursor;
  batch += bytes_;
  bytes_.clear();
  if (wanted_at_) {
    // The rows and columns shown follow the cursor.
    if (place_view()) redraw_shown_rows();
    go_to({wanted_at_->row - top_ + 1, wanted_at_->column - left_ + 1});
    batch += bytes_;
    bytes_.clear();
  }
  if (shape_ && shape_ != shape_sent_) batch += shape_sequence(shape_codes_, shape_);
  shape_sent_ = shape_;
  if (visible_ && !visible_sent_) batch += kShowCursor;
  visible_sent_ = visible_;
  if (!batch.empty()) writer_(batch);
}

std::string terminal_reset_sequence(CursorShapeCodes shape_codes) {
  std::string bytes;
  bytes += kSaveCursor;
  bytes += kWholeScreenRegion;
  bytes += kRestoreCursor;
  bytes += kShowCursor;
  bytes += shape_sequence(shape_codes, std::nullopt);
  return bytes;
}

}  // namespace sndconv::platform
