/*
 * Drives a Console against fakes of the display, keys, speaker and standard output, and checks
 * what reaches them. A test makes a FakeHost, queues key events where it needs them, builds the
 * Console from fake.host() and calls its text, screen, key or tone functions. Screen results are
 * read from the grid and state().row and column, redirected output from fake.out.bytes() and
 * state().stream_column. A wait that ends the program shows up as a thrown ProgramEnd.
 */
#include "dialogue/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/console/line_editor.h"
#include "dialogue/device_failure/device_failure.h"
#include "failure/program_end.h"
#include "support/console_fakes.h"

namespace sndconv {
namespace {

using test_support::FakeHost;
using test_support::row_text;

// On a row that already holds something, an item stays only if both lengths together come to at
// most 80: 75 + 5 = 80 stays, 75 + 7 = 82 goes to row 2. Without the exception for an empty row,
// the 90-character item would fit nowhere.
TEST(Console, FitRuleMovesAnItemThatDoesNotFitToTheNextRow) {
  struct Case {
    int already;        // characters on the row before the item
    std::string item;
    int row;            // where the item starts
    int column;
  };
  const Case cases[] = {
      {75, " 22000 ", 2, 1},  // 7 characters do not fit in the 5 left
      {75, "abcde", 1, 76},   // 5 characters end exactly at column 80
      {0, std::string(90, 'x'), 1, 1},  // an empty row takes any length
      {80, "", 1, 81},        // an empty item never ends a line on the screen
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host());
    console.print_text(std::string(static_cast<std::size_t>(c.already), '.'));
    console.print_text(c.item);
    // An empty item leaves no cell to look at, so the cursor is checked instead. Column 81 is a
    // real state: a full row keeps the cursor one past the width until something more is written.
    if (c.item.empty()) {
      EXPECT_EQ(console.state().row, c.row);
      EXPECT_EQ(console.state().column, c.column);
      continue;
    }
    EXPECT_EQ(console.grid().at(c.row, c.column), static_cast<std::uint8_t>(c.item[0]))
        << "after " << c.already << " characters, item of " << c.item.size();
  }
}

TEST(Console, PrintNumberAppliesTheFitRuleToTheWholeItem) {
  FakeHost fake;
  Console console(fake.host());
  console.print_text(std::string(75, '.'));
  // The number gets a blank on both sides, 7 characters in all, so it moves down whole. row_text
  // drops trailing blanks; column 8 is what shows that the last one was written too.
  console.print_number(22000);
  EXPECT_EQ(row_text(console.grid(), 2), " 22000");
  EXPECT_EQ(console.state().column, 8);
}

TEST(Console, FullLineFollowedByEndLineTakesOneRow) {
  FakeHost fake;
  Console console(fake.host());
  // 80 characters leave the cursor at column 81 of row 1, and the line end then makes the one move
  // to row 2. Wrapping first and ending the line afterwards would leave row 2 empty.
  console.print_line(std::string(80, 'a'));
  console.print_line("next");
  EXPECT_EQ(row_text(console.grid(), 1), std::string(80, 'a'));
  EXPECT_EQ(row_text(console.grid(), 2), "next");
  EXPECT_EQ(console.state().row, 3);
  EXPECT_EQ(console.state().column, 1);
}

TEST(Console, LongTextWrapsCharacterByCharacter) {
  FakeHost fake;
  Console console(fake.host(40, 25));
  const std::string banner(61, '*');
  console.print_text(banner);
  EXPECT_EQ(row_text(console.grid(), 1), std::string(40, '*'));
  EXPECT_EQ(row_text(console.grid(), 2), std::string(21, '*'));
  EXPECT_EQ(console.state().column, 22);
}

TEST(Console, EmptyPrintLineGivesAnEmptyRowOnlyAtColumnOne) {
  FakeHost fake;
  Console console(fake.host());
  console.print_text("abc");
  console.print_line("");
  EXPECT_EQ(console.state().row, 2);
  console.print_line("");
  EXPECT_EQ(console.state().row, 3);
}

TEST(Console, LineEndAtTheBottomScrollsTheTextAreaAndLeavesTheLastRow) {
  FakeHost fake;
  fake.keys.key("x");
  Console console(fake.host(80, 5));
  console.screen().set_function_key_line(true);
  console.clear_screen();  // row 5 now shows the key numbers
  const std::string last_row = row_text(console.grid(), 5);
  for (int i = 1; i <= 4; ++i) console.print_line("line " + std::to_string(i));
  // Four rows of text area: the fourth line end scrolled line 1 away.
  EXPECT_EQ(row_text(console.grid(), 1), "line 2");
  EXPECT_EQ(row_text(console.grid(), 3), "line 4");
  EXPECT_EQ(row_text(console.grid(), 4), "");
  EXPECT_EQ(row_text(console.grid(), 5), last_row);
  EXPECT_EQ(console.state().row, 4);
  // The first three line ends just move the cursor down to row 4; only the fourth has no row left.
  EXPECT_EQ(fake.display.scrolls, 1);
}

TEST(Console, ClearBlanksEveryRowAndShowsTheFunctionKeyLineWhenOn) {
  FakeHost fake;
  Console console(fake.host(80, 25));
  console.print_line("text");
  console.clear_screen();
  EXPECT_EQ(row_text(console.grid(), 1), "");
  EXPECT_EQ(row_text(console.grid(), 25), "");
  EXPECT_EQ(console.state().row, 1);
  EXPECT_EQ(console.state().column, 1);

  console.screen().set_function_key_line(true);
  console.clear_screen();
  std::string expected;
  for (int key = 1; key <= 10; ++key) {
    std::string number = std::to_string(key);
    number.resize(8, ' ');
    expected += number;
  }
  // row_text returns a row without its trailing blanks, so the six after "10" have to go here too.
  expected.erase(expected.find_last_not_of(' ') + 1);
  EXPECT_EQ(row_text(console.grid(), 25), expected);
}

TEST(Console, RedirectedOutputGetsBytesWithCrLfAndTheScreenNothing) {
  FakeHost fake;
  Console console(fake.host(80, 25, /*out_redirected=*/true));
  console.print_text("Number of channels used: ");
  console.print_number(2);
  console.end_line();
  console.print_line("");
  EXPECT_EQ(fake.out.bytes(), "Number of channels used:  2 \r\n\r\n");
  EXPECT_EQ(row_text(console.grid(), 1), "");
  EXPECT_EQ(console.state().stream_column, 1);
}

TEST(Console, RedirectedOutputAppliesTheFitRuleToTheStreamColumn) {
  FakeHost fake;
  Console console(fake.host(80, 25, true));
  console.print_text(std::string(75, '.'));
  console.print_text("1234567");
  EXPECT_EQ(fake.out.bytes(), std::string(75, '.') + "\r\n1234567");

  // Past column W every item, an empty one too, starts after a line end.
  FakeHost wide;
  // The 12 dots start an empty line and go out unbroken, which leaves the stream column at 13,
  // past the width of 10. The empty item then brings the line end, and "a" follows at column 1
  // without another.
  Console past(wide.host(10, 25, true));
  past.print_text(std::string(12, '.'));
  past.print_text("");
  past.print_text("a");
  EXPECT_EQ(wide.out.bytes(), std::string(12, '.') + "\r\na");
}

TEST(Console, ClearingWithRedirectedOutputSendsNothing) {
  FakeHost fake;
  Console console(fake.host(80, 25, true));
  console.print_text("ab");
  console.clear_screen();
  EXPECT_EQ(fake.out.bytes(), "ab");
  EXPECT_EQ(console.state().stream_column, 3);
}

TEST(Console, WaitForKeyIgnoresBreakAndEndsAtAnyKey) {
  FakeHost fake;
  fake.keys.brk();
  fake.keys.resize();
  fake.keys.scan(59);  // F1
  fake.keys.key("a");
  Console console(fake.host());
  console.keys().wait_for_key();
  // The wait passed over the Break and the resize and used up F1 itself; the "a" behind it must
  // remain for the next reader.
  EXPECT_EQ(fake.keys.left(), 1U);
  ASSERT_TRUE(console.keys().key_waiting());
  const platform::InputEvent event = console.keys().next_event();
  EXPECT_EQ(event.kind, platform::InputEventKind::Key);
  EXPECT_EQ(event.key, "a");
  EXPECT_FALSE(console.keys().key_waiting());
}

TEST(Console, EndOfRedirectedInputAtTheKeyWaitEndsTheProgramWithStatusZero) {
  FakeHost fake;
  // No keys are queued, so the input is at its end from the start. Here that is a normal end with
  // status 0, while read_answer_line reports the same condition as a DeviceFailure.
  Console console(fake.host(80, 25, false, /*in_redirected=*/true));
  try {
    console.keys().wait_for_key();
    FAIL() << "the wait returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 0);
  }
}

// A termination signal ends the program from the key wait and from an answer, with 128 + its
// number; a Break at the key wait does not end the wait but ends the next answer at once.
TEST(Console, TerminationEndsAnyWaitAndBreakIsHeldForTheNextAnswer) {
  {
    FakeHost fake;
    fake.keys.brk();
    fake.keys.terminate(15);
    Console console(fake.host());
    try {
      console.keys().wait_for_key();
      FAIL() << "the wait returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_status, 143);
    }
  }
  {
    FakeHost fake;
    fake.keys.key("a");
    fake.keys.terminate(1);
    Console console(fake.host());
    try {
      read_answer_line(console);
      FAIL() << "the line was finished";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_status, 129);
    }
  }
  {
    FakeHost fake;
    // The wait takes the Break and ends at "x", which leaves "a" and Enter. The held Break then
    // ends the answer with 128 + 2 = 130.
    fake.keys.brk();
    fake.keys.key("x");
    fake.keys.key("a");
    fake.keys.key("\r");
    // With redirected input a Break ends the program directly; at a terminal it would first wait
    // for another key.
    Console console(fake.host(80, 25, /*out_redirected=*/false, /*in_redirected=*/true));
    console.keys().wait_for_key();
    EXPECT_EQ(fake.keys.left(), 2U);
    try {
      read_answer_line(console);
      FAIL() << "the line was finished";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_status, 130);
    }
    EXPECT_EQ(row_text(console.grid(), 1), "*Break*");  // before any of the answer's keys
  }
}

TEST(Console, ToneArgumentsOutsideTheirRangesFail) {
  struct Case {
    int frequency;
    float duration;
    bool fails;
  };
  // The values mark the edges: 36 fails and 37 passes, yet 0 passes although it lies below both. A
  // duration of 65535.4 passes and 65536 does not.
  const Case cases[] = {
      {5000, -1, true},    {5000, 65535.4F, false}, {5000, 65536, true}, {36, 1, true},
      {-5, 1, true},       {37, 0.01F, false},      {0, 0.02F, false},   {5000, 0, false},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host());
    bool failed = false;
    try {
      console.tone().sound(c.frequency, c.duration);
    } catch (const DeviceFailure& failure) {
      failed = true;
      EXPECT_EQ(failure.code(), ErrorCode::IllegalFunctionCall);
    }
    EXPECT_EQ(failed, c.fails) << c.frequency << " Hz, " << c.duration << " ticks";
    console.tone().silence();
  }
}

TEST(Console, ToneOfTheReportLastsThirtyThreeThirtySecondsOfItsTicks) {
  FakeHost fake;
  Console console(fake.host());
  // 25 ticks become 25 * 33 = 825 steps of 1/32 tick, or 25.78 ticks. At about 18.2 ticks a second
  // that is 1.416 s, hence the 1416000 microseconds expected below.
  console.tone().sound(5000, 25);
  ASSERT_EQ(fake.speaker.tones.size(), 1U);
  EXPECT_EQ(fake.speaker.tones[0].first, 238);  // 1193180 / 5000, rounded down
  // 825 periods of 1/32 tick: about 1.42 s.
  EXPECT_NEAR(static_cast<double>(fake.speaker.tones[0].second.count()), 1416000.0, 2000.0);
  console.tone().silence();
  EXPECT_EQ(fake.speaker.stops, 1);
}

// Column W is still on the line: an item that starts there is written there, and only the
// character after it moves on to the next row. On the screen and through the operating
// system's console output alike.
TEST(Console, AnItemStartingInTheLastColumnIsWrittenThere) {
  struct Case {
    const char* what;
    void (*write)(Console&, std::string_view);
    std::string item;
    std::string first_row_end;  // the last characters of row 1
    std::string second_row;
  };
  const Case cases[] = {
      {"print_text", [](Console& c, std::string_view t) { c.print_text(t); }, "x", ".x", ""},
      {"write_chars", [](Console& c, std::string_view t) { c.write_chars(t); }, "xy", ".x", "y"},
      {"*Break*", [](Console& c, std::string_view t) { c.os_console_write(t); }, "*Break*", ".*",
       "Break*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost fake;
    Console console(fake.host());
    // 79 dots leave the cursor at column 80. print_text gets a single character because the fit
    // rule would move a longer item down whole; the other two ways split their text at the row
    // end.
    console.print_text(std::string(79, '.'));
    c.write(console, c.item);
    EXPECT_EQ(row_text(console.grid(), 1), std::string(78, '.') + c.first_row_end);
    EXPECT_EQ(row_text(console.grid(), 2), c.second_row);
  }
}

TEST(Console, OsConsoleOutputActsAsATeletypeOnTheScreen) {
  FakeHost fake;
  Console console(fake.host());
  console.print_text("ab");
  // The text starts at the cursor, directly behind "ab". CR LF moves to the next row, and the bell
  // character rings without taking a cell.
  console.os_console_write("*Break*\r\nHit\a");
  EXPECT_EQ(row_text(console.grid(), 1), "ab*Break*");
  EXPECT_EQ(row_text(console.grid(), 2), "Hit");
  EXPECT_EQ(fake.display.bells, 1);
  EXPECT_EQ(fake.out.bytes(), "");
}

}  // namespace
}  // namespace sndconv
