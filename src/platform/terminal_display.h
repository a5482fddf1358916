#pragma once
// The console's grid drawn on a VT100/xterm terminal with control sequences. Calls are
// turned into bytes at once and collected; flush() hands them to the writer in one piece.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_host.h"

namespace sndconv::platform {

// How the terminal is told the cursor's shape.
enum class CursorShapeCodes {
  Xterm,         // DECSCUSR: ESC [ n SP q
  LinuxConsole,  // the Linux virtual console's own: ESC [ ? n c
};

class TerminalDisplay final : public Display {
 public:
  using Writer = std::function<void(std::string_view)>;

  // A screen of width x height cells; `writer` gets the bytes of each flush().
  TerminalDisplay(int width, int height, Writer writer,
                  CursorShapeCodes shape_codes = CursorShapeCodes::Xterm);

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

  void go_to(Place place);

  int width_;
  int height_;
  Writer writer_;
  CursorShapeCodes shape_codes_;
  std::string bytes_;
  // Where the terminal's cursor is; unknown after a glyph in the last column (the terminal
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
