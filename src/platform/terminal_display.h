#pragma once
// The console's grid drawn on a VT100/xterm terminal with control sequences. Calls are
// turned into bytes at once and collected; flush() hands them to the writer in one piece.
// A terminal that has become smaller than the grid shows the rows around the cursor (from the
// top as long as the cursor is there, else the rows that end at the cursor's row) and the
// columns around it (from the left as long as the cursor is there; beyond, the view moves
// right by half the terminal's width at a time, so that it is drawn again seldom and the
// cursor has the text typed before it in view). Nothing is drawn outside the terminal, so
// nothing wraps or scrolls there by itself, and the prompt and the typed text stay in view.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_ports.h"

namespace sndconv::platform {

// How the terminal is told the cursor's shape.
enum class CursorShapeCodes {
  Xterm,         // DECSCUSR: ESC [ n SP q
  LinuxConsole,  // the Linux virtual console's own: ESC [ ? n c
};

struct TerminalSize {
  int columns;
  int rows;
};

class TerminalDisplay final : public Display {
 public:
  using Writer = std::function<void(std::string_view)>;
  // The terminal's size now, or nothing where it cannot be told.
  using SizeSource = std::function<std::optional<TerminalSize>()>;

  // A screen of width x height cells; `writer` gets the bytes of each flush(). The terminal's
  // size is asked from `size_source` now and at each clear_all(), which is how a repaint
  // after a resize starts; without one the terminal is taken to be width x height.
  TerminalDisplay(int width, int height, Writer writer,
                  CursorShapeCodes shape_codes = CursorShapeCodes::Xterm,
                  SizeSource size_source = {});

  void put_cells(int row, int column, std::string_view cells) override;
  void scroll_up(int last_row) override;
  void clear_all() override;
  void move_cursor(int row, int column) override;
  void show_cursor(bool visible) override;
  void set_cursor_shape(CursorShape shape) override;
  void bell() override;
  void flush() override;

  // The bytes collected since the last flush, the cursor's visibility, shape and place not
  // yet among them (they are settled at flush()).
  const std::string& pending() const { return bytes_; }

 private:
  struct Place {
    int row;
    int column;
    bool operator==(const Place&) const = default;
  };

  // Terminal coordinates.
  void go_to(Place place);
  void take_terminal_size();
  // Moves the rows and columns shown so that the wanted cursor is among them; true if they
  // moved.
  bool place_view();
  // Clears the terminal and draws the rows shown from the cells kept.
  void redraw_shown_rows();
  // The grid's last row and last column that the terminal shows.
  int bottom() const { return top_ + shown_height_ - 1; }
  int right() const { return left_ + shown_width_ - 1; }
  // Draws cells already stored (grid coordinates), as much of them as the terminal shows.
  void draw_cells(int row, int column, std::string_view cells);
  // Scrolls the terminal's rows 1..last_row (terminal coordinates).
  void index_rows(int last_row);

  int width_;
  int height_;
  Writer writer_;
  CursorShapeCodes shape_codes_;
  SizeSource size_source_;
  // What the terminal shows of the grid: shown_width_ x shown_height_ cells from row top_ and
  // column left_ on.
  int shown_width_;
  int shown_height_;
  int top_ = 1;
  int left_ = 1;
  int terminal_rows_;  // the terminal's own rows, more than the grid's once it has grown
  // The cells as drawn, so that a row coming up from below what the terminal shows can be
  // drawn when the text scrolls.
  std::vector<std::string> cells_;
  std::string bytes_;
  // Where the terminal's cursor is (terminal coordinates); unknown after a glyph in the last column (the terminal
  // is then waiting to wrap) and after a scroll.
  std::optional<Place> terminal_at_;
  std::optional<Place> wanted_at_;  // where the console wants the visible cursor
  bool visible_ = true;             // as asked
  bool visible_sent_ = true;        // as the terminal has it
  std::optional<CursorShape> shape_;
  std::optional<CursorShape> shape_sent_;
};

// The bytes that give the terminal back as the program found it, apart from the screen's
// contents, which stay: no scroll region, the cursor visible, the terminal's own cursor
// shape. The cursor stays where it is.
std::string terminal_reset_sequence(CursorShapeCodes shape_codes);

}  // namespace sndconv::platform
