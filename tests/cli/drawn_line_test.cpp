#include "cli/drawn_line.h"

#include <gtest/gtest.h>

#include <string>

namespace sndconv::cli {
namespace {

// A line drawn at one width is taken back at the width the terminal has now: with a carriage
// return where it still fits one row, else from the first of the rows the terminal's
// rewrapping has spread it over (the cursor is on the last).
TEST(DrawnLine, ALineIsTakenBackFromTheFirstRowItNowTakes) {
  struct Case {
    int columns;   // the line's width
    int drawn_at;  // the terminal's width when it was drawn
    int now;       // and now
    std::string taken_back;
  };
  const Case cases[] = {
      {70, 80, 80, "\r\x1b[K"},          // the same width
      {70, 80, 100, "\r\x1b[K"},         // wider
      {70, 80, 70, "\r\x1b[K"},          // narrower, but it still fits
      {70, 80, 69, "\r\x1b[1A\x1b[J"},   // one column over: two rows
      {80, 100, 40, "\r\x1b[1A\x1b[J"},  // exactly two rows
      {81, 100, 40, "\r\x1b[2A\x1b[J"},  // a column into a third
      {99, 100, 10, "\r\x1b[9A\x1b[J"},
  };
  for (const Case& c : cases) {
    DrawnLine line;
    line.drawn(c.columns, c.drawn_at);
    EXPECT_EQ(line.taken_back(c.now), c.taken_back) << c.columns << " at " << c.now;
    EXPECT_FALSE(line.shown());
    EXPECT_EQ(line.taken_back(c.now), "");  // nothing shown any more
  }
}

}  // namespace
}  // namespace sndconv::cli
