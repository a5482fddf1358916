// The questions answered from a redirected standard input: line ends, refusals, quoting,
// Break and an input that ends inside an answer.

#include <gtest/gtest.h>

#include <string>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

TEST(Dialogue, LinesEndingInLfAloneAnswerLikeCrLfLines) {
  TempDirectory crlf_dir;
  TempDirectory lf_dir;
  write_file(crlf_dir / "in.raw", "samples");
  write_file(lf_dir / "in.raw", "samples");
  // Here the line end itself is the key for the first screen. CR LF has to count as one key: a
  // leftover LF would answer the first question with an empty name.
  const RunResult crlf = run_program(crlf_dir.path(), "\r\nin.raw\r\nout.snd\r\nname\r\n3\r\n");
  const RunResult lf = run_program(lf_dir.path(), "\nin.raw\nout.snd\nname\n3\n");
  EXPECT_EQ(crlf.status, 0);
  EXPECT_EQ(lf.status, 0);
  EXPECT_EQ(lf.out, crlf.out);
  EXPECT_EQ(crlf.out, kFirstScreen + name_questions("in.raw", "out.snd", "name") + kChecking +
                          rate_menu("3") + kFarewell);
  EXPECT_EQ(read_file(lf_dir / "out.snd"), read_file(crlf_dir / "out.snd"));
  EXPECT_EQ(read_file(lf_dir / "out.snd"), snd_header("name", 22000, 8) + "samples");
}

TEST(Dialogue, CommaInANameIsRefusedAndAQuotedNameKeepsItsBlanksAndComma) {
  TempDirectory dir;
  write_file(dir / "my file.raw", "abc");
  // Outside quotes a comma separates values, so a,b is two answers to one question and is refused.
  // Blanks around the quoted name are dropped before the file is opened, but the echo shows the
  // line as typed. The embedded name has 16 characters, of which the first six, "ABCDE,", are cut.
  const RunResult run = run_program(
      dir.path(), "xa,b\r\n  \"my file.raw\"  \r\nout.snd\r\n\"ABCDE, GHIJKLMNO\r\n1\r\n");
  EXPECT_EQ(run.status, 0);
  std::string expected = kFirstScreen + kInstructionScreen;
  expected += kInputPrompt + "a,b\r\n\r\nRedo from start\r\n";
  expected += kInputPrompt + "  \"my file.raw\"  \r\n";
  expected += "Please enter the name of the .snd file(include extension):out.snd\r\n";
  expected += "Please enter the name to embed in the .snd file (10 characters):\"ABCDE, GHIJKLMNO\r\n";
  expected += kChecking + rate_menu("1") + kFarewell;
  EXPECT_EQ(run.out, expected);
  // An unclosed quote takes the rest of the line; the name keeps its last ten characters.
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header(" GHIJKLMNO", 5500, 4) + "abc");
}

TEST(Dialogue, RefusedRateAnswersShowTheirFailureText) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  const RunResult run =
      run_program(dir.path(), "xin.raw\r\nout.snd\r\nn\r\n1e39\r\n1,000\r\n3!\r\n");
  EXPECT_EQ(run.status, 0);
  const std::string prompt = "Please enter 1,2, or 3 for the sampling rate: ";
  const std::string menu = rate_menu("1e39");
  // A refused answer repeats just the prompt, while a number outside the menu brings back all of
  // it. 1e39 is too large and adds the Overflow line, 1,000 fails for its comma, and 3! is
  // accepted as 3.
  EXPECT_EQ(run.out, kFirstScreen + name_questions("in.raw", "out.snd", "n") + kChecking + menu +
                         "\r\nOverflow\r\nRedo from start\r\n" + prompt + "1,000\r\n" +
                         "\r\nRedo from start\r\n" + prompt + "3!\r\n" + kFarewell);
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("n", 22000, 4) + "abc");
}

TEST(Dialogue, BreakByteEndsTheProgramWithBreakAndStatus130) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  const RunResult run = run_program(dir.path(), "xab\x03more\r\n");
  EXPECT_EQ(run.status, 130);
  // The "ab" typed before the Break byte is missing from the output, since a redirected answer is
  // echoed once its line is complete. What follows the byte is not used.
  EXPECT_EQ(run.out, kFirstScreen + kInstructionScreen + kInputPrompt + "*Break*");
}

TEST(Dialogue, InputEndingInsideAnAnswerIsCode62) {
  TempDirectory dir;
  // "out" has no line end, so it is not taken as an answer, nor is it echoed before the report.
  const RunResult run = run_program(dir.path(), "xin.raw\r\nout");
  EXPECT_EQ(run.status, 62);
  EXPECT_EQ(run.out, kFirstScreen + kInstructionScreen + kInputPrompt + "in.raw\r\n" +
                         "Please enter the name of the .snd file(include extension):" +
                         unexplained_report(62));
}

TEST(Dialogue, EditingBytesActOnTheLine) {
  // Backspace (8) deletes, Esc (27) erases, Tab (9) gives blanks, byte 127 is a character.
  TempDirectory dir;
  write_file(dir / "ab.raw", "abc");
  // The literal is split after \x1b because a hex escape takes every hex digit that follows, and
  // the "ab" of the name would become part of it. The first x is the key; Esc then erases "junk",
  // and the backspace removes the X.
  const RunResult run =
      run_program(dir.path(), std::string("xjunk\x1b") + "abX\x08.raw\r\nout.snd\r\na\tb\x7f\r\n2\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(kInputPrompt + "ab.raw\r\n"), std::string::npos) << run.out;
  // Tab at position 1 gives seven blanks.
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("a       b\x7f", 11000, 4) + "abc");
}

}  // namespace
}  // namespace sndconv::e2e
