// Where a failure is told: the report on the program's screen always, and one line on
// standard error only when standard output is not the terminal.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;

class ErrorStreamTerminal : public TerminalTest {};

TEST_F(ErrorStreamTerminal, NothingOnStandardErrorWhenStandardOutputIsTheTerminal) {
  TempDirectory dir;
  TmuxSession session(program() + " 2>" + shell_quote((dir / "stderr").string()),
                      {80, 25, dir.path()});
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  session.send_keys({"x"});
  ASSERT_TRUE(session.answer_prompts(
      {{kInputPrompt, "nothere.wav"}, {kSndPrompt, "out.snd"}, {kEmbedPrompt, "x"}}));
  ASSERT_EQ(session.wait_for_exit(), 53);
  ASSERT_TRUE(session.wait_for_text("which means file not found!"));
  EXPECT_TRUE(std::filesystem::exists(dir / "stderr"));
  EXPECT_EQ(read_file(dir / "stderr"), "");
}

}  // namespace
}  // namespace sndconv::e2e
