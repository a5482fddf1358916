// Typing answers in a real terminal (tmux): the editing keys as a terminal sends them, a
// line longer than a row, a refused answer, Ctrl-C while typing and the function-key line.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

constexpr std::size_t kPromptRow = 13;  // index of the first prompt's row (row 14)

// A session at the first question.
void reach_first_question(const TmuxSession& session) {
  ASSERT_TRUE(session.wait_for_text("PRESS ANY KEY TO CONTINUE"));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for_text(kInputPrompt));
}

// Waits until row `index` reads `expected`; false (and the row as it is) otherwise.
::testing::AssertionResult row_becomes(const TmuxSession& session, std::size_t index,
                                       const std::string& expected) {
  std::string last;
  const bool done = TmuxSession::wait_until(
      [&] {
        last = session.rows()[index];
        return last == expected;
      },
      std::chrono::milliseconds(3000));
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << index + 1 << " is \"" << last << "\", not \"" << expected << "\"";
}

struct Text {
  std::string_view chars;
};
struct Key {
  std::string_view name;  // tmux's name of the key
};
using Typing = std::variant<Text, Key>;

void type(const TmuxSession& session, const std::vector<Typing>& typing) {
  for (const Typing& step : typing) {
    if (const auto* text = std::get_if<Text>(&step)) {
      session.send_text(text->chars);
    } else {
      session.send_keys({std::get<Key>(step).name});
    }
  }
}

class LineEditorTerminal : public TerminalTest {};

TEST_F(LineEditorTerminal, EditingKeysGiveTheExpectedLine) {
  struct Case {
    std::vector<Typing> typing;
    std::string line;
    int cursor_column;
  };
  const Case cases[] = {
      // Insert after Home, Left back into overwrite, Del under the cursor.
      {{Text{"abcdef"}, Key{"Home"}, Key{"IC"}, Text{"XY"}, Key{"Left"}, Key{"DC"}}, "Xabcdef", 42},
      {{Text{"one two"}, Key{"C-Left"}, Text{"T"}, Key{"C-Left"}, Key{"C-Left"}, Text{"O"}},
       "One Two",
       42},
      {{Text{"abc"}, Key{"Tab"}, Text{"d"}, Key{"Home"}, Key{"C-Right"}, Text{"D"}},
       "abc     D",
       50},
      {{Text{"abc"}, Key{"Home"}, Key{"BSpace"}}, "bc", 41},
      {{Text{"ab"}, Key{"Home"}, Key{"End"}, Key{"Right"}, Text{"c"}}, "ab c", 45},
      {{Text{"abcdef"}, Key{"Left"}, Key{"Left"}, Key{"C-End"}, Key{"BSpace"}}, "abc", 44},
  };
  TmuxSession session(program(), {});
  reach_first_question(session);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    session.send_keys({"C-u"});  // a fresh line in overwrite mode
    ASSERT_TRUE(row_becomes(session, kPromptRow, kInputPrompt));
    type(session, c.typing);
    EXPECT_TRUE(row_becomes(session, kPromptRow, kInputPrompt + c.line));
    EXPECT_EQ(session.cursor(), std::make_pair(static_cast<int>(kPromptRow) + 1, c.cursor_column));
  }
}

// The edited answers are the names the program works with: the input is found and the
// output written under the edited name.
TEST_F(LineEditorTerminal, EditedAnswersAreTheNamesUsed) {
  TempDirectory dir;
  write_file(dir / "in.raw", std::string(100, 'x'));
  TmuxSession session(program(), {80, 25, dir.path()});
  reach_first_question(session);
  type(session, {Text{"n.raw"}, Key{"Home"}, Key{"IC"}, Text{"i"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text(kSndPrompt));
  type(session, {Text{"out.sndxx"}, Key{"BSpace"}, Key{"BSpace"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text(kEmbedPrompt));
  type(session, {Text{"tune"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text("Please enter 1,2, or 3 for the sampling rate:"));
  type(session, {Text{"1"}, Key{"Enter"}});
  ASSERT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(read_file(dir / "out.snd").size(), 44U + 100U);
}

TEST_F(LineEditorTerminal, LongAnswerWrapsOntoTheNextRow) {
  TmuxSession session(program(), {});
  reach_first_question(session);
  const std::string answer = std::string(40, 'a') + std::string(60, 'b');
  session.send_text(answer);
  EXPECT_TRUE(row_becomes(session, kPromptRow + 1, std::string(60, 'b')));
  EXPECT_EQ(session.rows()[kPromptRow], kInputPrompt + std::string(40, 'a'));
  EXPECT_EQ(session.cursor(), std::make_pair(static_cast<int>(kPromptRow) + 2, 61));
  // Home goes back to the line's start on the row above.
  session.send_keys({"Home"});
  EXPECT_TRUE(TmuxSession::wait_until(
      [&] { return session.cursor() == std::make_pair(static_cast<int>(kPromptRow) + 1, 41); }));
}

TEST_F(LineEditorTerminal, RefusedAnswerShowsRedoFromStartUnderAnEmptyRow) {
  TmuxSession session(program(), {});
  reach_first_question(session);
  type(session, {Text{"a,b"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text("Redo from start"));
  ASSERT_TRUE(row_becomes(session, kPromptRow + 3, kInputPrompt));
  const std::vector<std::string> rows = session.rows();
  EXPECT_EQ(rows[kPromptRow], kInputPrompt + "a,b");
  EXPECT_EQ(rows[kPromptRow + 1], "");
  EXPECT_EQ(rows[kPromptRow + 2], "Redo from start");
  EXPECT_EQ(session.cursor(), std::make_pair(static_cast<int>(kPromptRow) + 4, 41));
}

TEST_F(LineEditorTerminal, CtrlCShowsBreakAndWaitsForAKey) {
  TmuxSession session(program(), {});
  reach_first_question(session);
  type(session, {Text{"ab"}, Key{"C-c"}});
  ASSERT_TRUE(session.wait_for_text("Hit any key to return to system"));
  const std::vector<std::string> rows = session.rows();
  EXPECT_EQ(rows[kPromptRow], kInputPrompt + "ab*Break*");
  EXPECT_EQ(rows[kPromptRow + 1], "Hit any key to return to system");
  // After its short pause the program waits for a key.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_FALSE(session.wait_for_exit(std::chrono::milliseconds(300)).has_value());
  session.send_keys({"q"});
  ASSERT_EQ(session.wait_for_exit(), 130);
  EXPECT_EQ(session.settings_after(), session.settings_before());
  EXPECT_EQ(session.rows()[kPromptRow + 1], "Hit any key to return to system");
}

// Waits until the terminal's cursor stands on the prompt's row within the terminal's `width`
// columns with the end of `line` (the prompt and what is typed) just before it: the
// columns before the cursor that show are the line's last ones, at least half the width of
// them.
::testing::AssertionResult line_end_in_view(const TmuxSession& session, const std::string& line,
                                            int width) {
  std::string row;
  std::pair<int, int> at;
  const auto in_view = [&] {
    at = session.cursor();
    row = session.rows()[kPromptRow];
    if (at.first != static_cast<int>(kPromptRow) + 1 || at.second < 1 || at.second > width) {
      return false;
    }
    const auto before = static_cast<std::size_t>(at.second - 1);
    if (before < std::min(line.size(), static_cast<std::size_t>(width / 2))) return false;
    return row.size() == before && line.ends_with(row);
  };
  if (TmuxSession::wait_until(in_view, std::chrono::milliseconds(3000))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "at " << width << " columns the prompt's row is \"" << row
         << "\" and the cursor in row " << at.first << ", column " << at.second;
}

// Narrowed while an answer is typed, the terminal shows the columns around the cursor, so that
// the typing stays in view at every width; at the full width and wider the screen is as it
// was, and the answer is the one typed.
TEST_F(LineEditorTerminal, NarrowedTerminalKeepsTheTypingInView) {
  TempDirectory dir;
  write_file(dir / "abcdefghijklmnopqrstuvwxyz12uvwxyz12", std::string(100, 'x'));
  TmuxSession session(program(), {80, 25, dir.path()});
  reach_first_question(session);
  std::string answer = "abcdefghijklmnopqrst";
  session.send_text(answer);
  ASSERT_TRUE(row_becomes(session, kPromptRow, kInputPrompt + answer));
  const std::vector<std::string> full_width = session.rows();
  const auto full_cursor = std::make_pair(static_cast<int>(kPromptRow) + 1, 61);
  ASSERT_EQ(session.cursor(), full_cursor);

  for (const int width : {50, 3}) {
    SCOPED_TRACE(width);
    session.resize_window(width);
    EXPECT_TRUE(line_end_in_view(session, kInputPrompt + answer, width));
    // Typing on at that width.
    for (const std::string_view more : {"uvw", "xyz12"}) {
      session.send_text(more);
      answer += more;
      EXPECT_TRUE(line_end_in_view(session, kInputPrompt + answer, width));
    }
  }
  // One column shows the cell under the cursor: after Left, the last character typed.
  session.resize_window(1);
  EXPECT_TRUE(TmuxSession::wait_until(
      [&] { return session.cursor() == std::make_pair(static_cast<int>(kPromptRow) + 1, 1); }));
  session.send_keys({"Left"});
  EXPECT_TRUE(row_becomes(session, kPromptRow, answer.substr(answer.size() - 1)));
  session.send_keys({"End"});

  // Full width and wider: the screen as it would be had the terminal never been narrowed.
  std::vector<std::string> expected = full_width;
  expected[kPromptRow] = kInputPrompt + answer;
  for (const int width : {80, 100}) {
    SCOPED_TRACE(width);
    session.resize_window(width);
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session.rows() == expected; }));
    EXPECT_EQ(session.rows(), expected);
    EXPECT_EQ(session.cursor(),
              std::make_pair(full_cursor.first, 41 + static_cast<int>(answer.size())));
  }
  // The input is found under the name typed.
  session.send_keys({"Enter"});
  EXPECT_TRUE(session.wait_for_text(kSndPrompt));
}

TEST_F(LineEditorTerminal, CtrlTShowsTheFunctionKeyLineAfterTheNextClear) {
  TmuxSession session(program(), {});
  reach_first_question(session);
  // The same name twice brings the questions back on a cleared screen.
  type(session, {Key{"C-t"}, Text{"same"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text(kSndPrompt));
  EXPECT_EQ(session.rows()[24], "");  // nothing changes at once
  type(session, {Text{"same"}, Key{"Enter"}});
  ASSERT_TRUE(session.wait_for_text(kEmbedPrompt));
  type(session, {Text{"e"}, Key{"Enter"}});
  EXPECT_TRUE(row_becomes(session, 24,
                          "1       2       3       4       5       6       7       8       9"
                          "       10"));
  EXPECT_TRUE(row_becomes(session, kPromptRow, kInputPrompt));
}

}  // namespace
}  // namespace sndconv::e2e
