// The program in a real terminal (tmux): the first screen as the user sees it, the keys that
// end its wait, and the terminal given back as it was, with the program's last screen still
// showing.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// The screen rows that printed lines fill from the top: a long line goes on on the next row,
// a line of exactly `width` characters takes one row, and the rows below stay blank. Trailing
// blanks are dropped, as the captured rows have them.
std::vector<std::string> screen_rows(const std::vector<std::string>& lines, int width, int height) {
  std::vector<std::string> rows;
  const auto w = static_cast<std::size_t>(width);
  for (const std::string& line : lines) {
    if (line.empty()) rows.emplace_back();
    for (std::size_t at = 0; at < line.size(); at += w) rows.push_back(line.substr(at, w));
  }
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);  // as captured
  rows.resize(static_cast<std::size_t>(height));
  return rows;
}

class TerminalFoundation : public TerminalTest {};

TEST_F(TerminalFoundation, FirstScreenShowsRowByRow) {
  struct Case {
    int width;
    int height;
    int rows_used;  // the cursor waits on the row below them
  };
  const Case cases[] = {{80, 25, 13}, {40, 25, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TmuxSession session(program(), {c.width, c.height, {}});
    ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
    const std::vector<std::string> expected =
        screen_rows(lines_of(kFirstScreen), c.width, c.height);
    EXPECT_EQ(session.rows(), expected);
    EXPECT_EQ(expected[static_cast<std::size_t>(c.rows_used - 1)], kPressAnyKey);
    EXPECT_EQ(session.cursor(), std::make_pair(c.rows_used + 1, 1));
  }
}

TEST_F(TerminalFoundation, AnyKeyEndsTheWait) {
  const std::string_view keys[] = {"x", "F1", "Left", "C-Right", "Escape", "Enter", "DC"};
  for (const std::string_view key : keys) {
    SCOPED_TRACE(std::string(key));
    TmuxSession session(program(), {});
    ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
    session.send_keys({key});
    ASSERT_TRUE(session.wait_for_text(kInputPrompt));
    const std::vector<std::string> rows = session.rows();
    EXPECT_EQ(rows[2], "-All non wave files will simply get a modified Deskmate Header");
    EXPECT_EQ(rows[13], kInputPrompt);  // nothing of the key shows after the prompt
  }
}

// SIGINT stands for Ctrl-Break, which does not end the wait for a key; it is held and ends
// the first answer as soon as it is asked.
TEST_F(TerminalFoundation, BreakDoesNotEndTheWait) {
  TmuxSession session(program(), {});
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  session.signal_program(SIGINT);
  EXPECT_FALSE(session.wait_for_text(kInputPrompt, std::chrono::milliseconds(500)));
  EXPECT_EQ(session.rows()[12], kPressAnyKey);
  session.send_keys({"y"});
  EXPECT_TRUE(session.wait_for_text(kInputPrompt + "*Break*"));
}

// A whole run through the terminal: afterwards its settings are what they were, and the
// pane still shows the program's last screen.
TEST_F(TerminalFoundation, RunLeavesItsLastScreenAndTheTerminalsSettings) {
  TempDirectory dir;
  write_file(dir / "in.raw", pattern_bytes(300));
  TmuxSession session(program(), {80, 25, dir.path()});
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for_text(kInputPrompt));
  ASSERT_TRUE(session.answer_prompts({
      {kInputPrompt, "in.raw"},
      {kSndPrompt, "out.snd"},
      {kEmbedPrompt, "tune"},
      {"Please enter 1,2, or 3 for the sampling rate:", "1"},
  }));
  ASSERT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(session.settings_after(), session.settings_before());
  const std::vector<std::string> expected =
      screen_rows(lines_of(rate_menu("1") + kFarewell), 80, 25);
  EXPECT_EQ(session.rows(), expected);
  EXPECT_EQ(read_file(dir / "out.snd").size(), 44u + 300u);
}

// A termination signal ends the program with 128 + its number, and a fatal one kills it,
// which the shell reports the same way; either way the terminal is given back and the screen
// keeps what the program showed (below it, the shell reports a fatal signal on its own).
TEST_F(TerminalFoundation, SignalsThatEndTheProgramRestoreTheTerminal) {
  struct Case {
    int signal_number;
    bool fatal;
  };
  const Case cases[] = {
      {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false}, {SIGSEGV, true}, {SIGABRT, true},
  };
  const std::vector<std::string> first_screen = screen_rows(lines_of(kFirstScreen), 80, 25);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    TmuxSession session(program(), {});
    ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
    session.signal_program(c.signal_number);
    EXPECT_EQ(session.wait_for_exit(), 128 + c.signal_number);
    EXPECT_EQ(session.settings_after(), session.settings_before());
    std::vector<std::string> rows = session.rows();
    if (c.fatal) rows.resize(13);
    EXPECT_EQ(rows,
              std::vector<std::string>(first_screen.begin(),
                                       first_screen.begin() + static_cast<long>(rows.size())));
  }
}

// Characters outside ASCII come in as UTF-8, stand in the line as their code page 437
// codes, and show as the same glyphs.
TEST_F(TerminalFoundation, TypedGlyphsShowAsTheyWereTyped) {
  TmuxSession session(program(), {});
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for_text(kInputPrompt));
  session.send_text("é░☺ß");
  EXPECT_TRUE(session.wait_for_text(kInputPrompt + "é░☺ß"));
}

}  // namespace
}  // namespace sndconv::e2e
