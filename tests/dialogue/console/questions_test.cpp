/*
 * Scripted keystrokes go through a fake host into a real Console, and the tests check what the
 * number and text questions return and what they leave on the screen or in redirected output. A
 * refused answer uses up one typed line and the question is asked again, so a script has to end in
 * an answer that is accepted. Grid, cursor and captured bytes build up within one host and
 * console, which is why each case makes its own pair.
 */
#include "dialogue/console/questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/console/console.h"
#include "support/console_fakes.h"

namespace sndconv {
namespace {

using test_support::FakeHost;
using test_support::row_text;

const std::string kRatePrompt = "Please enter 1,2, or 3 for the sampling rate: ";

TEST(Questions, RefusedAnswerIsFollowedByAnEmptyRowTheMessageAndThePromptAgain) {
  struct Case {
    std::string typed;
    float answer;
    // The last entry is the empty row where the cursor comes to rest, so the list's length is also
    // the expected cursor row: 5 for "abc" and then "2".
    std::vector<std::string> rows;
  };
  // 1e39 is a well-formed number but beyond a float's largest value, about 3.4E+38, so Overflow
  // precedes the usual message and takes one more row.
  const Case cases[] = {
      {"abc\r2\r", 2.0F, {kRatePrompt + "abc", "", "Redo from start", kRatePrompt + "2", ""}},
      {"1e39\r1\r", 1.0F,
       {kRatePrompt + "1e39", "", "Overflow", "Redo from start", kRatePrompt + "1", ""}},
      {"x\r1,2\r3\r", 3.0F,
       {kRatePrompt + "x", "", "Redo from start", kRatePrompt + "1,2", "", "Redo from start",
        kRatePrompt + "3", ""}},
      {"\r", 0.0F, {"Please enter 1,2, or 3 for the sampling rate:", ""}},  // 0, not refused
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host());
    fake.keys.text(c.typed);
    EXPECT_EQ(ask_number(console, kRatePrompt), c.answer) << c.typed;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(row_text(console.grid(), static_cast<int>(i) + 1), c.rows[i]) << c.typed;
    }
    // The cursor stands at the start of the row under the answer.
    EXPECT_EQ(console.state().row, static_cast<int>(c.rows.size())) << c.typed;
    EXPECT_EQ(console.state().column, 1) << c.typed;
  }
}

TEST(Questions, TextAnswersAreTakenAsTypedOrRefused) {
  struct Case {
    std::string typed;
    bool refused;
    std::string answer;
  };
  const Case cases[] = {
      {"a,b", true, ""},
      {"\"a,b\"", false, "a,b"},
      {"  name  ", false, "name"},
      {"\"never closed, still", false, "never closed, still"},
      {"", false, ""},
      {"   ", false, ""},
      {"My Name  x", false, "My Name  x"},
      {"  \"  in quotes \"  ", false, "  in quotes "},
      {"\"a\"b", true, ""},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host());
    // "next" is read only if the first line is refused; otherwise it stays unread.
    fake.keys.text(c.typed + "\rnext\r");
    const std::string answer = ask_text(console, "Name:");
    EXPECT_EQ(answer, c.refused ? "next" : c.answer) << c.typed;
    // The prompt is on row 1 and the empty row is 2, so a refusal's message lands on row 3, which
    // an accepted answer leaves blank.
    EXPECT_EQ(row_text(console.grid(), 3), c.refused ? "Redo from start" : "") << c.typed;
  }
}

TEST(Questions, RedirectedOutputGetsPromptsLinesAndMessages) {
  struct Case {
    bool out_redirected;
    bool in_redirected;
    std::string out;
    std::vector<std::string> rows;
  };
  const std::string dialogue = "Name:a,b\r\n\r\nRedo from start\r\nName:\"x\"\r\n";
  const Case cases[] = {
      // The typing is shown on the screen, which moves on a row after each line.
      {true, false, dialogue, {"a,b", "\"x\"", ""}},
      // Nothing is shown anywhere but standard output.
      {true, true, dialogue, {"", "", ""}},
      {false, true, "", {"Name:a,b", "", "Redo from start", "Name:\"x\"", ""}},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    Console console(fake.host(80, 25, c.out_redirected, c.in_redirected));
    fake.keys.text("a,b\r\"x\"\r");
    EXPECT_EQ(ask_text(console, "Name:"), "x");
    EXPECT_EQ(fake.out.bytes(), c.out);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(row_text(console.grid(), static_cast<int>(i) + 1), c.rows[i])
          << c.out_redirected << c.in_redirected;
    }
  }
}

TEST(Questions, FailureTextGoesToRedirectedOutputBeforeRedo) {
  FakeHost fake;
  Console console(fake.host(80, 25, true, true));
  // Each CR LF pair has to count as one line end: a leftover line feed taken as an empty answer
  // would return 0, not 5.
  fake.keys.text("1e39\r\n5\r\n");
  EXPECT_EQ(ask_number(console, "Rate: "), 5.0F);
  EXPECT_EQ(fake.out.bytes(), "Rate: 1e39\r\n\r\nOverflow\r\nRedo from start\r\nRate: 5\r\n");
}

}  // namespace
}  // namespace sndconv
