// The dialogue's note after its end, when its RIFF path has copied samples that the player
// does not play: one line on standard error, with standard output and the status as they are
// for an 8-bit file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"
#include "support/riff_wave.h"

namespace sndconv::e2e {
namespace {

using test_support::little_endian;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// A RIFF WAVE file of `data` with a format block of `tag` and `bits`, its other fields as an
// 8-bit mono file at 11025 Hz has them: the dialogue shows the same numbers for each.
std::string wave_of(int tag, int bits, const std::string& data, const std::string& before = "") {
  return test_support::wave_file(
      {.tag = tag, .rate = 11025, .bits = bits, .byte_rate = 11025, .block_align = 1}, data,
      before);
}

// The key for the first screen, then the three answers.
std::string answers_for(const std::string& input) { return "x" + input + "\r\nout.snd\r\nv\r\n"; }

TEST(CopyNote, SamplesThePlayerDoesNotPlayGetANoteAfterTheDialogue) {
  const std::string data = pattern_bytes(2000);
  TempDirectory plain_dir;
  write_file(plain_dir / "voice.wav", wave_of(1, 8, data));
  const RunResult plain = run_program(plain_dir.path(), answers_for("voice.wav"));
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  const std::string plain_snd = read_file(plain_dir / "out.snd");

  struct Case {
    std::string label;
    std::string wav;
    std::string name;
    std::string note;  // "" for none
  };
  const std::string note_end = ", copied unchanged; 'sndconv voice.wav' converts them\n";
  const std::vector<Case> cases = {
      {"16-bit", wave_of(1, 16, data), "voice.wav",
       "sndconv: note: voice.wav holds 16-bit samples" + note_end},
      {"float", wave_of(3, 32, data), "voice.wav",
       "sndconv: note: voice.wav holds 32-bit floating-point samples" + note_end},
      {"A-law", wave_of(6, 8, data), "voice.wav",
       "sndconv: note: voice.wav holds samples of WAVE format 6, not integer PCM" + note_end},
      {"4-bit, narrower than the player's", wave_of(1, 4, data), "voice.wav", ""},
      {"a name with a blank", wave_of(1, 16, data), "my voice.wav",
       "sndconv: note: my voice.wav holds 16-bit samples, copied unchanged; "
       "'sndconv \"my voice.wav\"' converts them\n"},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_file(dir / c.name, c.wav);
    const RunResult run = run_program(dir.path(), answers_for(c.name));
    EXPECT_EQ(run.status, 0) << c.label;
    EXPECT_EQ(run.err, c.note) << c.label;
    if (c.name == "voice.wav") {
      // Not a byte of the screen moves, and the samples are copied as before.
      EXPECT_EQ(run.out, plain.out) << c.label;
      EXPECT_EQ(read_file(dir / "out.snd"), plain_snd) << c.label;
    }
  }
}

TEST(CopyNote, TheFormatBlockIsFoundAmongTheChunksOfTheFirstBytes) {
  const std::string data = pattern_bytes(500);
  const std::string junk = "JUNK" + little_endian(6, 4) + std::string(6, '\0');
  struct Case {
    std::string label;
    std::string wav;
    bool noted;
  };
  const std::vector<Case> cases = {
      {"after a chunk of its own", wave_of(1, 16, data, junk), true},
      // Beyond the first 100 bytes the dialogue reads: no note.
      {"beyond the first bytes",
       wave_of(1, 16, data, "JUNK" + little_endian(90, 4) + std::string(90, '\0')), false},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_file(dir / "voice.wav", c.wav);
    const RunResult run = run_program(dir.path(), answers_for("voice.wav"));
    EXPECT_EQ(run.status, 0) << c.label;
    EXPECT_EQ(!run.err.empty(), c.noted) << c.label << ": " << run.err;
  }
}

// The pane's rows, after a whole run in a terminal of 100 columns, of the dialogue converting
// `wav`; and whether the terminal got its settings back.
std::vector<std::string> rows_after_run(const std::string& wav, bool& settings_kept) {
  TempDirectory dir;
  write_file(dir / "v.wav", wav);
  TmuxSession session(program(), {100, 25, dir.path()});
  EXPECT_TRUE(session.wait_for_text(kPressAnyKey));
  session.send_keys({"x"});
  EXPECT_TRUE(session.answer_prompts(
      {{kInputPrompt, "v.wav"}, {kSndPrompt, "out.snd"}, {kEmbedPrompt, "v"}}));
  EXPECT_EQ(session.wait_for_exit(), 0);
  settings_kept = session.settings_after() == session.settings_before();
  std::vector<std::string> rows = session.rows();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

class CopyNoteTerminal : public TerminalTest {};

// At a terminal the note comes once the terminal is given back, below the dialogue's last
// screen, which stays as it is.
TEST_F(CopyNoteTerminal, TheNoteFollowsTheLastScreen) {
  const std::string data = pattern_bytes(2000);
  bool plain_kept = false;
  bool noted_kept = false;
  const std::vector<std::string> plain = rows_after_run(wave_of(1, 8, data), plain_kept);
  const std::vector<std::string> noted = rows_after_run(wave_of(1, 16, data), noted_kept);
  EXPECT_TRUE(plain_kept);
  EXPECT_TRUE(noted_kept);
  ASSERT_FALSE(noted.empty());
  EXPECT_EQ(noted.back(),
            "sndconv: note: v.wav holds 16-bit samples, copied unchanged; 'sndconv v.wav' "
            "converts them");
  // The rows above it are the plain run's last ones (all of them, unless the note scrolled
  // the screen up by its row).
  const std::vector<std::string> above(noted.begin(), noted.end() - 1);
  ASSERT_LE(above.size(), plain.size());
  EXPECT_TRUE(std::equal(above.begin(), above.end(),
                         plain.end() - static_cast<std::ptrdiff_t>(above.size())));
  EXPECT_GE(above.size() + 1, plain.size());
}

}  // namespace
}  // namespace sndconv::e2e
