#include "platform/terminal_display.h"

#include <gtest/gtest.h>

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

// Putting the terminal back keeps the cursor where it is: the region reset, which sends the
// cursor home, sits between a save and a restore of its place.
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

TEST(TerminalDisplay, ResetSequenceKeepsTheCursorsPlace) {
  EXPECT_EQ(terminal_reset_sequence(CursorShapeCodes::Xterm),
            "\x1b" "7\x1b[r\x1b" "8\x1b[?25h\x1b[0 q");
  EXPECT_EQ(terminal_reset_sequence(CursorShapeCodes::LinuxConsole),
            "\x1b" "7\x1b[r\x1b" "8\x1b[?25h\x1b[?0c");
}

}  // namespace
}  // namespace sndconv::platform
