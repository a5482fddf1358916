#include "platform/terminal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sndconv::platform {
namespace {

// A display whose flushes are kept, one string per write.
struct Screen {
  explicit Screen(int width = 80, int height = 25,
                  CursorShapeCodes codes = CursorShapeCodes::Xterm)
      : display(width, height, [this](std::string_view bytes) { writes.emplace_back(bytes); },
                codes) {}

  // The bytes of one flush, "" when nothing was written.
  std::string flushed() {
    writes.clear();
    display.flush();
    EXPECT_LE(writes.size(), 1u);
    return writes.empty() ? std::string() : writes.front();
  }

  std::vector<std::string> writes;
  TerminalDisplay display;
};

TEST(TerminalDisplay, TypedCharacterAtTheCursorCostsOnlyItsGlyph) {
  Screen screen;
  screen.display.clear_all();
  screen.display.put_cells(1, 1, "Name:");
  screen.display.move_cursor(1, 6);
  EXPECT_EQ(screen.flushed(), "\x1b[H\x1b[2JName:");
  // The line editor hides the cursor while it handles a key and shows it again after.
  screen.display.show_cursor(false);
  screen.display.put_cells(1, 6, "x");
  screen.display.move_cursor(1, 7);
  screen.display.show_cursor(true);
  EXPECT_EQ(screen.flushed(), "x");
}

TEST(TerminalDisplay, CellsArePlacedAndShownAsGlyphs) {
  struct Case {
    int row;
    int column;
    std::string cells;
    std::string bytes;
  };
  const Case cases[] = {
      {3, 5, "xy", "\x1b[3;5Hxy"},
      {7, 1, "A", "\x1b[7HA"},
      {2, 2, std::string("\x01\xb0\x00\x7f", 4), "\x1b[2;2H☺░ ⌂"},
      {1, 79, "abcd", "\x1b[1;79Hab"},  // clipped at the row's end
      {26, 1, "x", ""},                 // below the screen
      {1, 81, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Screen screen;
    screen.display.put_cells(c.row, c.column, c.cells);
    EXPECT_EQ(screen.flushed(), c.bytes);
  }
}

TEST(TerminalDisplay, FollowsItsOwnCursorToSkipPositioning) {
  Screen screen;
  screen.display.put_cells(4, 10, "ab");
  screen.display.put_cells(4, 12, "cd");  // right where the last one ended
  screen.display.put_cells(4, 20, "e");
  screen.display.move_cursor(4, 21);
  EXPECT_EQ(screen.flushed(), "\x1b[4;10Habcd\x1b[4;20He");
  screen.display.move_cursor(5, 1);
  EXPECT_EQ(screen.flushed(), "\x1b[5H");
  EXPECT_EQ(screen.flushed(), "");  // nothing new: nothing written
}

// After a glyph in the last column the terminal waits to wrap; where its cursor then goes
// depends on the terminal, so the next write places it first.
TEST(TerminalDisplay, PlacesTheCursorAgainAfterTheLastColumn) {
  Screen screen(40, 25);
  screen.display.put_cells(2, 39, "ab");
  screen.display.put_cells(3, 1, "c");
  screen.display.move_cursor(3, 2);
  EXPECT_EQ(screen.flushed(), "\x1b[2;39Hab\x1b[3Hc");
  screen.display.put_cells(5, 40, "z");
  screen.display.move_cursor(5, 40);  // the full line's cursor stands on its last column
  EXPECT_EQ(screen.flushed(), "\x1b[5;40Hz\x1b[5;40H");
}

TEST(TerminalDisplay, BlanksToTheRowEndAreErased) {
  Screen screen(20, 5);
  screen.display.put_cells(2, 1, "hi" + std::string(18, ' '));
  EXPECT_EQ(screen.flushed(), "\x1b[2Hhi\x1b[K");
  // A short blank run is cheaper written; a run that stops short of the end is written too.
  screen.display.put_cells(3, 15, "ab   x");
  screen.display.put_cells(4, 1, "ab   ");
  screen.display.put_cells(5, 18, "   ");
  EXPECT_EQ(screen.flushed(), "\x1b[3;15Hab   x\x1b[4Hab   \x1b[5;18H   ");
  screen.display.put_cells(1, 1, std::string(20, '\0'));
  EXPECT_EQ(screen.flushed(), "\x1b[1H\x1b[K");
}

// Rows 1..last move up inside a scroll region; the rows below it are left alone.
TEST(TerminalDisplay, ScrollsTheTextAreaOnly) {
  Screen screen;
  screen.display.scroll_up(24);
  screen.display.put_cells(24, 1, "next");
  screen.display.move_cursor(24, 5);
  EXPECT_EQ(screen.flushed(), "\x1b[1;24r\x1b[24H\x1b" "D\x1b[r\x1b[24Hnext");
  // The whole screen needs no region.
  Screen small(10, 3);
  small.display.scroll_up(3);
  small.display.move_cursor(3, 1);
  EXPECT_EQ(small.flushed(), "\x1b[3H\x1b" "D");
}

TEST(TerminalDisplay, CursorVisibilityAndShapeAreSentOnChange) {
  Screen screen;
  screen.display.show_cursor(false);
  screen.display.put_cells(1, 1, "a");
  EXPECT_EQ(screen.flushed(), "\x1b[?25l\x1b[1Ha");  // hidden before the drawing
  screen.display.show_cursor(false);
  EXPECT_EQ(screen.flushed(), "");
  screen.display.set_cursor_shape(CursorShape::Block);
  screen.display.show_cursor(true);
  EXPECT_EQ(screen.flushed(), "\x1b[2 q\x1b[?25h");
  screen.display.set_cursor_shape(CursorShape::Block);
  EXPECT_EQ(screen.flushed(), "");
  screen.display.set_cursor_shape(CursorShape::Underline);
  EXPECT_EQ(screen.flushed(), "\x1b[4 q");

  Screen console(80, 25, CursorShapeCodes::LinuxConsole);
  console.display.set_cursor_shape(CursorShape::Block);
  EXPECT_EQ(console.flushed(), "\x1b[?4c");
  console.display.set_cursor_shape(CursorShape::Underline);
  EXPECT_EQ(console.flushed(), "\x1b[?2c");
}

TEST(TerminalDisplay, ClearAndBell) {
  Screen screen;
  screen.display.put_cells(9, 9, "x");
  screen.display.clear_all();
  screen.display.bell();
  screen.display.move_cursor(1, 1);
  EXPECT_EQ(screen.flushed(), "\x1b[9;9Hx\x1b[H\x1b[2J\a");
  EXPECT_EQ(screen.display.pending(), "");
}

// A terminal of 10 rows under a grid of 25 shows the rows that end at the cursor's row, and
// the rows shown follow the cursor when it leaves them.
TEST(TerminalDisplay, SmallerTerminalShowsTheRowsAroundTheCursor) {
  std::vector<std::string> writes;
  TerminalDisplay display(
      80, 25, [&](std::string_view bytes) { writes.emplace_back(bytes); },
      CursorShapeCodes::Xterm, [] { return std::optional<TerminalSize>({80, 10}); });
  // Drawn again with the cursor on row 23: rows 14..23 show, row 3 does not.
  display.move_cursor(23, 8);
  display.clear_all();
  display.put_cells(3, 1, "top");
  display.put_cells(23, 1, "Name:ab");
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.back(), "\x1b[H\x1b[2J\x1b[10HName:ab");
  // Home: rows 1..10 show, drawn from the cells kept.
  display.move_cursor(1, 1);
  display.flush();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes.back(), "\x1b[H\x1b[2J\x1b[3Htop\x1b[1H");
}

// A grid row of 80 different glyphs, so that the part of it drawn tells which columns show.
std::string numbered_row() {
  std::string row;
  for (int column = 1; column <= 80; ++column) row += static_cast<char>('!' + column - 1);
  return row;
}

// "ESC [ row ; column H", as the display writes it.
std::string cursor_to(int row, int column) {
  return "\x1b[" + std::to_string(row) + (column == 1 ? "" : ";" + std::to_string(column)) + "H";
}

// A terminal narrower than the 80 columns of the grid, drawn again with the cursor somewhere
// on a full row: from column 1 while the cursor fits there, else moved right by half the
// terminal's width at a time, the cursor in the right half; never beyond the grid's end.
TEST(TerminalDisplay, NarrowerTerminalShowsTheColumnsAroundTheCursor) {
  struct Case {
    int terminal_width;
    int cursor_column;
    int first_shown;
  };
  const Case cases[] = {
      {50, 1, 1},   {50, 41, 1},  {50, 50, 1},  {50, 51, 26}, {50, 75, 26}, {50, 76, 31},
      {50, 80, 31}, {20, 21, 11}, {20, 65, 51}, {20, 71, 61}, {20, 80, 61}, {79, 80, 2},
      {3, 3, 1},    {3, 4, 2},    {3, 61, 59},  {2, 3, 2},    {2, 80, 79},  {1, 1, 1},
      {1, 2, 2},    {1, 61, 61},  {1, 80, 80},  {80, 80, 1},  {120, 80, 1},
  };
  const std::string row = numbered_row();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal_width) + " columns, cursor in column " +
                 std::to_string(c.cursor_column));
    std::vector<std::string> writes;
    TerminalDisplay display(
        80, 25, [&](std::string_view bytes) { writes.emplace_back(bytes); },
        CursorShapeCodes::Xterm,
        [&] {
          return std::optional<TerminalSize>({c.terminal_width, 25});
        });
    // A repaint: the cursor's place first, then the clear and the grid's rows.
    display.move_cursor(1, c.cursor_column);
    display.clear_all();
    display.put_cells(1, 1, row);
    display.flush();
    const int shown = std::min(c.terminal_width, 80);
    std::string expected = "\x1b[H\x1b[2J" + row.substr(static_cast<std::size_t>(c.first_shown - 1),
                                                        static_cast<std::size_t>(shown));
    const int cursor_shown = c.cursor_column - c.first_shown + 1;
    ASSERT_GE(cursor_shown, 1);
    ASSERT_LE(cursor_shown, shown);
    expected += cursor_to(1, cursor_shown);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front(), expected);
  }
}

// The columns shown move only when the cursor leaves them, drawn again from the cells kept;
// a resize starts from the columns shown before as far as they fit.
TEST(TerminalDisplay, ColumnsShownFollowTheCursor) {
  const std::string row = numbered_row();
  TerminalSize size{50, 25};
  std::vector<std::string> writes;
  TerminalDisplay display(
      80, 25, [&](std::string_view bytes) { writes.emplace_back(bytes); }, CursorShapeCodes::Xterm,
      [&] { return std::optional<TerminalSize>(size); });
  display.move_cursor(1, 41);
  display.clear_all();
  display.put_cells(1, 1, row);
  display.flush();
  const auto redrawn = [&](int first, int cursor_shown) {
    return "\x1b[H\x1b[2J" +
           row.substr(static_cast<std::size_t>(first - 1),
                      static_cast<std::size_t>(std::min(size.columns, 80))) +
           cursor_to(1, cursor_shown);
  };
  struct Step {
    int cursor_column;
    std::string bytes;
  };
  const Step steps[] = {
      {50, cursor_to(1, 50)},  // the last column shown
      {51, redrawn(26, 26)},   // one beyond: half a width further
      {75, cursor_to(1, 50)},
      {30, cursor_to(1, 5)},  // back to the left, still shown: nothing moves
      {25, redrawn(1, 25)},   // column 1 again as soon as the cursor fits there
      {80, redrawn(31, 50)},  // the grid's last column at the terminal's last
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.cursor_column);
    writes.clear();
    display.move_cursor(1, step.cursor_column);
    display.flush();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front(), step.bytes);
  }

  // A glyph typed in the moved view costs only its glyph.
  display.move_cursor(1, 60);
  display.flush();
  writes.clear();
  display.put_cells(1, 60, "x");
  display.move_cursor(1, 61);
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.front(), "x");
  // Blanks up to a column short of the terminal's last are written, not erased to its end.
  writes.clear();
  display.put_cells(1, 40, "ab" + std::string(9, ' '));  // up to column 50
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.front(), "\x1b[1;10Hab         \x1b[1;31H");

  // Narrowed to 40 columns, the view keeps its first column while the cursor is in it, here
  // in its last column.
  size = {40, 25};
  display.move_cursor(1, 70);
  display.clear_all();
  display.put_cells(1, 1, row);
  writes.clear();
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.front(), redrawn(31, 40));
  // Grown to full width, all of the grid's columns show again.
  size = {80, 25};
  display.clear_all();
  display.put_cells(1, 1, row);
  writes.clear();
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.front(), "\x1b[H\x1b[2J" + row + cursor_to(1, 70));
}

// A row that comes up from below a shorter terminal while the view is moved right shows from
// the view's first column, its blanks to the end erased.
TEST(TerminalDisplay, RowComingUpIntoAMovedViewShowsItsColumnsShown) {
  const std::string row = numbered_row().substr(0, 60) + std::string(20, ' ');
  std::vector<std::string> writes;
  TerminalDisplay display(
      80, 25, [&](std::string_view bytes) { writes.emplace_back(bytes); }, CursorShapeCodes::Xterm,
      [] {
        return std::optional<TerminalSize>({50, 10});
      });
  // Rows 3..12 and columns 26..75 show.
  display.move_cursor(12, 60);
  display.clear_all();
  display.put_cells(13, 1, row);
  display.flush();
  writes.clear();
  display.scroll_up(24);
  display.flush();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes.front(), "\x1b[1;10r\x1b[10H\x1b"
                            "D\x1b[r\x1b[10H" +
                                row.substr(25, 35) + "\x1b[K" + cursor_to(10, 35));
}

// Putting the terminal back keeps the cursor where it is: the region reset, which sends the
// cursor home, sits between a save and a restore of its place.
TEST(TerminalDisplay, ResetSequenceKeepsTheCursorsPlace) {
  EXPECT_EQ(terminal_reset_sequence(CursorShapeCodes::Xterm),
            "\x1b" "7\x1b[r\x1b" "8\x1b[?25h\x1b[0 q");
  EXPECT_EQ(terminal_reset_sequence(CursorShapeCodes::LinuxConsole),
            "\x1b" "7\x1b[r\x1b" "8\x1b[?25h\x1b[?0c");
}

}  // namespace
}  // namespace sndconv::platform
