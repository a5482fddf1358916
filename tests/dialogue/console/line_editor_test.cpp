/*
 * Feeds scripted key events to read_answer_line and checks the answer, the grid, the cursor and
 * the ways a line can end without Enter. A test builds a FakeHost and a Console, writes a prompt
 * where it matters, and queues the keys before the call, since nothing adds keys while the line is
 * being read. The script helper turns a list of strings into those events. A Break is seen as
 * ProgramEnd, and redirected input that runs out as DeviceFailure.
 */
#include "dialogue/console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/console/console.h"
#include "dialogue/device_failure/device_failure.h"
#include "failure/program_end.h"
#include "support/console_fakes.h"

namespace sndconv {
namespace {

using test_support::FakeHost;
using test_support::row_text;

// A named key is two characters, a zero byte and the scan code, and script() recognises it by that
// form. The braces build both characters; a plain literal starting with a zero byte would be cut
// to an empty string.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

const std::string kHome = scan(71);
const std::string kLeft = scan(75);
const std::string kIns = scan(82);
const std::string kDel = scan(83);
// Script markers: a pause in the typing, Ctrl-Break, a change of the terminal's size.
const std::string kGap = "{gap}";
const std::string kBreak = "{break}";
const std::string kResize = "{resize}";

// Named keys go as one key, markers as their events, anything else one key per character.
void script(test_support::ScriptedKeys& keys, const std::vector<std::string>& entries) {
  // Entries are compared whole, so a marker has to stand alone in the list; inside a longer entry
  // its letters would be typed. Control characters such as "\r" go through text() as one-character
  // entries.
  for (const std::string& entry : entries) {
    if (entry == kGap) {
      keys.gap();
    } else if (entry == kBreak) {
      keys.brk();
    } else if (entry == kResize) {
      keys.resize();
    } else if (entry.size() == 2 && entry[0] == '\0') {
      keys.key(entry);
    } else {
      keys.text(entry);
    }
  }
}

// Characters typed one at a time, each after the one before has been handled.
std::vector<std::string> one_by_one(const std::string& chars) {
  std::vector<std::string> entries;
  for (const char c : chars) {
    // The pause goes in front of the character, so the first one is separated from earlier keys as
    // well: "ab" becomes pause, a, pause, b.
    entries.push_back(kGap);
    entries.emplace_back(1, c);
  }
  return entries;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kPrompt40 = "Please enter the name of the input file:";

TEST(LineEditor, ShowsTheLineWhereThePromptEnded) {
  struct Case {
    const char* what;
    std::string prompt;
    std::vector<std::string> keys;
    std::string answer;
    std::vector<std::string> rows;  // rows 1.. of the grid afterwards
    int row;                        // the cursor afterwards
    int column;
  };
  // Behind the 40-character prompt, 40 a's end row 1; 10 a's and 50 b's take columns 1 to 60 of
  // row 2, so the cursor ends at column 61. Two letters make a shift at the wrap visible.
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  // In the first case two Lefts put the cursor on "b", and Ins makes X push "bc" along; without
  // Ins it would replace the "b". The final column counts prompt and whole answer, plus one: 5 + 4
  // + 1 = 10, wherever the cursor stood at Enter.
  const Case cases[] = {
      {"insert in the middle", "Name:", {"abc", kLeft, kLeft, kIns, "X", "\r"}, "aXbc",
       {"Name:aXbc"}, 1, 10},
      {"a shorter line leaves no old cells", "Name:", {"abcdef", kHome, kDel, "\r"}, "bcdef",
       {"Name:bcdef"}, 1, 11},
      {"a resize changes nothing", "Name:", {"ab", kResize, "c", "\r"}, "abc", {"Name:abc"}, 1, 9},
      {"100 characters wrap onto the next row", kPrompt40, {hundred, "\r"}, hundred,
       {kPrompt40 + std::string(40, 'a'), std::string(10, 'a') + std::string(50, 'b')}, 2, 61},
      {"a full row moves the cursor on at once", kPrompt40, {std::string(40, 'c'), "\r"},
       std::string(40, 'c'), {kPrompt40 + std::string(40, 'c'), ""}, 2, 1},
      {"a prompt filling the row puts the line on the next", std::string(80, 'p'), {"ab", "\r"},
       "ab", {std::string(80, 'p'), "ab"}, 2, 3},
      {"erasing a wrapped line blanks both rows", kPrompt40, {hundred, "\x1b", "ok", "\r"}, "ok",
       {kPrompt40 + "ok", ""}, 1, 43},
      {"Enter inside the line leaves the cursor after it", "N:", {"abcd", kHome, "\r"}, "abcd",
       {"N:abcd"}, 1, 7},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host());
    console.write_chars(c.prompt);
    script(fake.keys, c.keys);
    EXPECT_EQ(read_answer_line(console), c.answer) << c.what;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(row_text(console.grid(), static_cast<int>(i) + 1), c.rows[i]) << c.what;
    }
    EXPECT_EQ(console.state().row, c.row) << c.what;
    EXPECT_EQ(console.state().column, c.column) << c.what;
    // The display's cursor is checked apart from state(), so a move that never reached the display
    // fails here.
    EXPECT_EQ(fake.display.cursor, std::make_pair(c.row, c.column)) << c.what;
  }
}

TEST(LineEditor, ScrollsAtTheBottomAndFollowsTheLineUp) {
  FakeHost fake;
  Console console(fake.host());
  console.print_line("first");
  console.print_line("second");
  console.screen().move_cursor(console.screen().text_rows(), 1);
  console.write_chars(std::string(70, 'p'));
  // The prompt starts on row 24, the last text row. Ten a's fill that row and the other ten scroll
  // everything up once, so the line now starts on row 23. Home has to follow it there for X to
  // replace the first "a" at column 71.
  script(fake.keys, {std::string(20, 'a'), kHome, "X", "\r"});

  EXPECT_EQ(read_answer_line(console), "X" + std::string(19, 'a'));
  EXPECT_EQ(fake.display.scrolls, 1);
  EXPECT_EQ(row_text(console.grid(), 1), "second");
  EXPECT_EQ(row_text(console.grid(), 23), std::string(70, 'p') + "X" + std::string(9, 'a'));
  EXPECT_EQ(row_text(console.grid(), 24), std::string(10, 'a'));
  EXPECT_EQ(row_text(console.grid(), 25), "");
  EXPECT_EQ(console.state().row, 24);
  EXPECT_EQ(console.state().column, 11);
}

TEST(LineEditor, ShortenedLineWhoseStartScrolledAwayComesBackIntoView) {
  // Two text rows: 200 characters scroll the line's start off the top; after Esc the new
  // text is drawn where it can be seen, with the cursor after it.
  FakeHost fake;
  Console console(fake.host(80, 3));
  script(fake.keys, {std::string(200, 'a'), "\x1b", "xy", "\r"});
  EXPECT_EQ(read_answer_line(console), "xy");
  EXPECT_EQ(row_text(console.grid(), 1), "xy");
  EXPECT_EQ(row_text(console.grid(), 2), "");
  EXPECT_EQ(console.state().row, 1);
  EXPECT_EQ(console.state().column, 3);
}

TEST(LineEditor, EmptyAnswerAfterAPromptThatFillsItsRowLeavesNoEmptyRow) {
  // A 40-character prompt on a 40-column screen leaves the row full; Enter alone then ends
  // the line once, and a prompt on the last text row does not scroll before anything is typed.
  for (const int prompt_row : {1, 24}) {
    FakeHost fake;
    Console console(fake.host(40, 25));
    console.screen().move_cursor(prompt_row, 1);
    console.write_chars(std::string(40, 'p'));
    script(fake.keys, {"\r"});
    EXPECT_EQ(read_answer_line(console), "");
    // Checked before end_line(), which itself scrolls once when the prompt is on row 24.
    EXPECT_EQ(fake.display.scrolls, 0);
    console.end_line();  // on the last text row, this line end scrolls the prompt up
    const int shown_row = prompt_row == 24 ? 23 : prompt_row;
    EXPECT_EQ(row_text(console.grid(), shown_row), std::string(40, 'p'));
    EXPECT_EQ(console.state().row, shown_row + 1);
    EXPECT_EQ(console.state().column, 1);
  }
}

TEST(LineEditor, RedrawsOnlyTheChangedPart) {
  FakeHost fake;
  Console console(fake.host());
  console.write_chars("N:");
  // One cell per typed character; Del at the start draws the five left and blanks one.
  script(fake.keys, joined(one_by_one("abcdef"), {kHome, kDel, "\r"}));
  EXPECT_EQ(read_answer_line(console), "bcdef");
  // Two cells for the prompt, six for typing, six for Del. Redrawing the whole line at each
  // character would take 1 + 2 + ... + 6 = 21 for the typing alone.
  EXPECT_EQ(fake.display.cells_drawn, 2U + 6U + 6U);
}

TEST(LineEditor, PlacesTypedCharactersInGroups) {
  struct Case {
    const char* what;
    bool in_redirected;
    std::vector<std::string> keys;
    std::string answer;
    int beeps;
  };
  const std::string a250(250, 'a');
  const std::string a240(240, 'a');
  // A line holds 255 characters, and a group that does not fit is dropped whole with one beep. 250
  // + 10 is too long, so all ten go at once; typed singly, five fit and five beep. In redirected
  // input 240 is 15 full groups, the next 16 would make 256 and are dropped, and the last 4 fit,
  // giving 244.
  const Case cases[] = {
      {"a waiting group past 255 is dropped whole", false,
       {a250, kGap, std::string(10, 'b'), "\r"}, a250, 1},
      {"keys typed one by one fill the line", false,
       joined({a250}, joined(one_by_one(std::string(10, 'b')), {"\r"})),
       a250 + std::string(5, 'b'), 5},
      {"redirected input forms groups of 16 whatever waits", true,
       joined({a240}, joined(one_by_one(std::string(20, 'b')), {"\r"})),
       a240 + std::string(4, 'b'), 1},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host(80, 25, false, c.in_redirected));
    script(fake.keys, c.keys);
    EXPECT_EQ(read_answer_line(console), c.answer) << c.what;
    EXPECT_EQ(fake.display.bells, c.beeps) << c.what;
  }
}

TEST(LineEditor, BreakWritesBreakAfterTheTextAndEndsTheProgram) {
  struct Case {
    const char* what;
    bool out_redirected;
    bool in_redirected;
    std::vector<std::string> keys;
    std::vector<std::string> rows;
    std::string out;      // standard output afterwards
    std::size_t keys_left;
  };
  // At a terminal the keys already waiting behind the Break, here "zz", are thrown away, and only
  // a key typed after the message ends the wait. With either side redirected there is no such
  // wait, so "q" is left over; pauses do not count in keys_left. In the last case prompt and
  // message go to the stream, while the typed "ab" is still shown on the screen.
  const Case cases[] = {
      {"ctrl-c at a terminal waits for a key", false, false, {"ab", "\x03", "zz", kGap, "q"},
       {"Name:ab*Break*", "Hit any key to return to system", ""}, "", 0},
      {"ctrl-break likewise, after the whole text", false, false,
       {"abc", kHome, kBreak, kGap, "q", kGap, "r"},
       {"Name:abc*Break*", "Hit any key to return to system", ""}, "", 1},
      {"redirected input ends at once", false, true, {"ab", "\x03", kGap, "q"},
       {"Name:ab*Break*", ""}, "", 1},
      {"redirected output gets the message", true, false, {"ab", "\x03", kGap, "q"}, {"ab", ""},
       "Name:*Break*", 1},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host(80, 25, c.out_redirected, c.in_redirected));
    console.write_chars("Name:");
    script(fake.keys, c.keys);
    try {
      read_answer_line(console);
      ADD_FAILURE() << c.what << ": the line was finished";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_status, 130) << c.what;
    }
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(row_text(console.grid(), static_cast<int>(i) + 1), c.rows[i]) << c.what;
    }
    EXPECT_EQ(fake.out.bytes(), c.out) << c.what;
    EXPECT_EQ(fake.keys.left(), c.keys_left) << c.what;
    EXPECT_EQ(fake.display.shape, platform::CursorShape::Underline) << c.what;
  }
}

TEST(LineEditor, RedirectedInputEndingInsideTheLineFailsWith62) {
  FakeHost fake;
  Console console(fake.host(80, 25, false, true));
  // No Enter follows, so the input ends inside the line. The partial "ab" is not returned as an
  // answer.
  script(fake.keys, {"ab"});
  try {
    read_answer_line(console);
    ADD_FAILURE() << "the line was finished";
  } catch (const DeviceFailure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::InputPastEndOfFile);
  }
}

TEST(LineEditor, RedirectedOutputGetsOnlyTheFinishedLine) {
  struct Case {
    bool in_redirected;
    std::string screen_row;  // what the screen shows of the typing
  };
  // Typing at a terminal is still shown on the screen, from column 1 because the prompt went to
  // the stream. With input redirected as well, the screen stays empty.
  const Case cases[] = {{false, "aXc"}, {true, ""}};
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host(80, 25, true, c.in_redirected));
    console.write_chars("Name:");
    script(fake.keys, {"abc", kLeft, kLeft, "X", "\r"});
    EXPECT_EQ(read_answer_line(console), "aXc");
    // Enter inside the line sends the line once, nothing more.
    EXPECT_EQ(fake.out.bytes(), "Name:aXc");
    EXPECT_EQ(row_text(console.grid(), 1), c.screen_row);
  }
}

TEST(LineEditor, CtrlTSwitchesTheFunctionKeyLineForLaterClears) {
  FakeHost fake;
  Console console(fake.host());
  script(fake.keys, {"\x14", "a", "\r"});
  EXPECT_EQ(read_answer_line(console), "a");
  EXPECT_EQ(row_text(console.grid(), 25), "");  // nothing changes at once
  console.clear_screen();
  std::string keys;
  for (int key = 1; key <= 10; ++key) {
    std::string number = std::to_string(key);
    number.resize(8, ' ');
    keys += number;
  }
  // row_bytes keeps the trailing blanks, so the full 80 columns are compared, unlike with
  // row_text.
  EXPECT_EQ(console.grid().row_bytes(25), keys);

  // A second Ctrl-T switches the line off again, and this too shows only after the next clear.
  script(fake.keys, {"\x14", "\r"});
  read_answer_line(console);
  console.clear_screen();
  EXPECT_EQ(row_text(console.grid(), 25), "");
}

TEST(LineEditor, CursorShapeFollowsTheModeAndEndsAsUnderline) {
  FakeHost fake;
  Console console(fake.host());
  // The pauses have the keys handled one at a time, so the shape can change after each. The first
  // Ins gives Block; the shape is back to Underline before the second Ins, which therefore gives
  // Block again, and Enter restores Underline.
  script(fake.keys, {kGap, kIns, kGap, "a", kGap, kLeft, kGap, kIns, kGap, "\r"});
  read_answer_line(console);
  using platform::CursorShape;
  const std::vector<CursorShape> expected{CursorShape::Underline, CursorShape::Block,
                                          CursorShape::Underline, CursorShape::Block,
                                          CursorShape::Underline};
  EXPECT_EQ(fake.display.shapes, expected);
  EXPECT_TRUE(fake.display.cursor_visible);
}

}  // namespace
}  // namespace sndconv
