// Signals at every stage of a run, with real processes: a termination signal ends the
// program with 128 + its number, also while a write waits, gives the terminal back and
// leaves in the .snd file the bytes written before it; SIGINT is Ctrl-Break while an answer
// is typed, is held from the key wait for the next answer and changes nothing elsewhere;
// SIGWINCH draws the screen again, fitted to a smaller terminal; SIGTSTP and SIGCONT give the
// terminal back and take it again; a standard output whose reader leaves stops nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/piped_program.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

const std::string kRatePrompt = "Please enter 1,2, or 3 for the sampling rate: ";
// The prompt as a captured row has it, without its trailing blank.
const std::string kRatePromptShown = "Please enter 1,2, or 3 for the sampling rate:";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kFarewellStart = "If you need to ask questions about this program";
constexpr std::size_t kInputPromptRow = 13;  // index of the first question's row (row 14)
constexpr std::size_t kRatePromptRow = 6;    // index of the rate question's row (row 7)

// Enough samples that a copy read slowly through a named pipe is far from its end while the
// test acts, and a piece of it that is certainly past what the pipe holds unread.
constexpr std::size_t kLargeInput = 4 << 20;
constexpr std::size_t kReadBeforeActing = 256 << 10;
constexpr std::size_t kSndHeaderSize = 44;

// The rows of an 80 by 25 screen after `lines` were printed from its top, scrolling in
// rows 1..24 as the text needs, as a terminal of `columns` by `rows` shows them from row
// `top` and column `left` on: cut to `columns`, the rows after them blank. Trailing blanks are
// dropped, as the captured rows have them.
std::vector<std::string> shown_rows(const std::vector<std::string>& lines, std::size_t columns,
                                    std::size_t rows, std::size_t top = 1, std::size_t left = 1) {
  std::vector<std::string> screen;
  for (const std::string& line : lines) {
    if (line.empty()) screen.emplace_back();
    for (std::size_t at = 0; at < line.size(); at += 80) screen.push_back(line.substr(at, 80));
  }
  if (screen.size() > 24) screen.erase(screen.begin(), screen.end() - 24);
  screen.resize(25);
  std::vector<std::string> shown(25);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string& line = screen[top - 1 + i];
    std::string row = line.size() < left ? std::string() : line.substr(left - 1, columns);
    row.erase(row.find_last_not_of(' ') + 1);
    shown[i] = row;
  }
  return shown;
}

// The bytes a process has written so far.
long written_bytes(int pid) {
  std::ifstream io(std::filesystem::path("/proc") / std::to_string(pid) / "io");
  for (std::string field; io >> field;) {
    long value = 0;
    io >> value;
    if (field == "wchar:") return value;
  }
  return -1;
}

// Waits until the pane shows exactly `expected`; the pane as it is otherwise.
::testing::AssertionResult pane_becomes(const TmuxSession& session,
                                        const std::vector<std::string>& expected) {
  std::vector<std::string> last;
  if (TmuxSession::wait_until([&] {
        last = session.rows();
        return last == expected;
      })) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the pane shows:\n";
  for (const std::string& row : last) failure << "|" << row << "\n";
  return failure;
}

::testing::AssertionResult row_becomes(const TmuxSession& session, std::size_t index,
                                       const std::string& expected) {
  std::string last;
  if (TmuxSession::wait_until([&] {
        last = session.rows()[index];
        return last == expected;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << index + 1 << " is \"" << last << "\"";
}

// Waits until the program sits in its wait for a key, so that a signal sent now finds it
// there and not on its way to it.
void wait_until_waiting(const TmuxSession& session) {
  int pid = -1;
  ASSERT_TRUE(TmuxSession::wait_until([&] { return (pid = session.program_pid()) > 0; }));
  ASSERT_TRUE(wait_until_sleeping(pid));
}

void reach_first_question(const TmuxSession& session) {
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for_text(kInputPrompt));
}

// Types the first two answers and the embedded name, up to the rate menu.
void reach_rate_menu(const TmuxSession& session, std::string_view snd_name) {
  reach_first_question(session);
  ASSERT_TRUE(session.answer_prompts(
      {{kInputPrompt, "in.raw"}, {kSndPrompt, snd_name}, {kEmbedPrompt, "tune"}}));
  ASSERT_TRUE(session.wait_for_text(kRatePromptShown));
}

enum class Stage { TypingAnAnswer, RateMenu };

// Brings the session to `stage` with some characters typed and shown; the row that shows
// them, and its text.
std::pair<std::size_t, std::string> reach_with_typing(const TmuxSession& session, Stage stage) {
  if (stage == Stage::TypingAnAnswer) {
    reach_first_question(session);
    session.send_text("in.r");
    const std::string row = kInputPrompt + "in.r";
    EXPECT_TRUE(row_becomes(session, kInputPromptRow, row));
    return {kInputPromptRow, row};
  }
  reach_rate_menu(session, "out.snd");
  session.send_text("2");
  const std::string row = kRatePrompt + "2";
  EXPECT_TRUE(row_becomes(session, kRatePromptRow, row));
  return {kRatePromptRow, row};
}

const char* stage_name(Stage stage) {
  return stage == Stage::RateMenu ? "at the rate menu" : "typing an answer";
}

const std::filesystem::path& with_raw_input(const TempDirectory& dir) {
  write_file(dir / "in.raw", pattern_bytes(300));
  return dir.path();
}

// The program in a terminal of its own directory (with an in.raw), brought to `stage` with
// some characters typed, and sitting in its wait for the next key.
struct TypingInTerminal {
  explicit TypingInTerminal(Stage stage) : session(program(), {80, 25, with_raw_input(dir)}) {
    std::tie(row, typed) = reach_with_typing(session, stage);
    wait_until_waiting(session);
  }

  TempDirectory dir;
  TmuxSession session;
  std::size_t row = 0;  // the row that shows the typing
  std::string typed;    // and its text
};

class SignalsInTerminal : public TerminalTest {};

// The program ended by a signal gives the terminal its settings back; the screen keeps what
// it showed. A fatal signal kills it after that, and the shell reports it the same way.
TEST_F(SignalsInTerminal, EndingSignalsWhileTypingGiveTheTerminalBack) {
  struct Case {
    Stage stage;
    int signal_number;
  };
  const Case cases[] = {
      {Stage::TypingAnAnswer, SIGTERM}, {Stage::TypingAnAnswer, SIGHUP},
      {Stage::RateMenu, SIGTERM},       {Stage::RateMenu, SIGHUP},
      {Stage::RateMenu, SIGQUIT},       {Stage::TypingAnAnswer, SIGSEGV},
      {Stage::RateMenu, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    SCOPED_TRACE(stage_name(c.stage));
    TypingInTerminal typing(c.stage);
    const auto& [dir, session, row, typed] = typing;
    session.signal_program(c.signal_number);
    EXPECT_EQ(session.wait_for_exit(), 128 + c.signal_number);
    EXPECT_EQ(session.settings_after(), session.settings_before());
    // A fatal signal's name may follow, from the shell.
    const bool fatal = c.signal_number == SIGSEGV || c.signal_number == SIGABRT;
    const std::string shown = session.rows()[row];
    EXPECT_EQ(fatal ? shown.substr(0, typed.size()) : shown, typed);
    // What comes after the program starts on a line of its own.
    if (!fatal) {
      EXPECT_EQ(session.cursor(), std::make_pair(static_cast<int>(row) + 2, 1));
    }
    // The .snd file is created only after the rate has been chosen.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
  }
}

// Where the shell's prompt should start: column 1 of the row after the one that shows `last`.
std::optional<std::pair<int, int>> line_after(const TmuxSession& session, std::string_view last) {
  const std::vector<std::string> rows = session.rows();
  const auto row = std::find(rows.begin(), rows.end(), last);
  if (row == rows.end()) return std::nullopt;
  return std::make_pair(static_cast<int>(row - rows.begin()) + 2, 1);
}

// With standard output in a log the terminal shows only what is typed; after a signal or a
// Break the shell's prompt still starts on a line of its own there.
TEST_F(SignalsInTerminal, EndingWithTheOutputInALogLeavesAFreshLine) {
  struct Case {
    const char* what;
    std::function<void(const TmuxSession&)> end;
    int status;
  };
  const Case cases[] = {
      {"SIGTERM", [](const TmuxSession& s) { s.signal_program(SIGTERM); }, 128 + SIGTERM},
      {"Ctrl-C", [](const TmuxSession& s) { s.send_keys({"C-c"}); }, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    TmuxSession session(program() + " > log", {80, 25, dir.path()});
    wait_until_waiting(session);
    session.send_keys({"x"});
    session.send_text("typed");
    ASSERT_TRUE(session.wait_for_text("typed"));
    wait_until_waiting(session);
    c.end(session);
    EXPECT_EQ(session.wait_for_exit(), c.status);
    EXPECT_EQ(std::optional(session.cursor()), line_after(session, "typed"));
  }
}

// A Break read from a redirected standard input leaves "*Break*" on the screen after the
// typing, and the shell's prompt on the line below.
TEST_F(SignalsInTerminal, BreakFromARedirectedInputLeavesAFreshLine) {
  TempDirectory dir;
  TmuxSession session("printf 'xab\\003' | " + program(), {80, 25, dir.path()});
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGINT);
  EXPECT_EQ(std::optional(session.cursor()),
            line_after(session, std::string(kInputPrompt) + "ab*Break*"));
}

// The .snd file as it is when the copy stopped: a beginning of the whole file, at least what
// had been read of it before the signal. The write that waited when the signal came is given
// up, so the file may end inside a block.
::testing::AssertionResult stopped_early(const std::string& got, const std::string& whole,
                                         std::size_t read_before) {
  if (got.size() < read_before || got.size() >= whole.size()) {
    return ::testing::AssertionFailure()
           << got.size() << " bytes, not between " << read_before << " and " << whole.size();
  }
  if (whole.compare(0, got.size(), got) != 0) {
    return ::testing::AssertionFailure() << "the bytes are not those of the .snd file";
  }
  return ::testing::AssertionSuccess();
}

// The .snd file is a named pipe read slowly: the copy is under way (and waits for the reader)
// when the signal comes, and stops there. Keys typed meanwhile never reach the shell.
TEST_F(SignalsInTerminal, EndingSignalDuringTheCopyKeepsWhatWasWritten) {
  const std::string samples = pattern_bytes(kLargeInput);
  const std::string whole =
      snd_header("tune", 11000, static_cast<std::int32_t>(samples.size()) + 1) + samples;
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDirectory dir;
    write_file(dir / "in.raw", samples);
    FifoReader snd(dir / "out.snd");
    TmuxSession session(program(), {80, 25, dir.path()});
    reach_rate_menu(session, "out.snd");
    session.send_text("2");
    session.send_keys({"Enter"});
    ASSERT_TRUE(snd.read_at_least(kReadBeforeActing));
    const std::size_t read_before = snd.bytes().size();
    session.send_text("echo typed ahead");
    session.send_keys({"Enter"});
    session.signal_program(signal_number);
    ASSERT_TRUE(snd.read_to_end());
    EXPECT_EQ(session.wait_for_exit(), 128 + signal_number);
    EXPECT_EQ(session.settings_after(), session.settings_before());
    EXPECT_EQ(session.unread_input(), "");
    EXPECT_TRUE(stopped_early(snd.bytes(), whole, read_before));
    EXPECT_FALSE(session.wait_for_text(kFarewellStart, std::chrono::milliseconds(0)));
  }
}

// Sends keys until the program has ended: after "Hit any key to return to system" it pauses
// and drops the keys typed meanwhile before it waits.
std::optional<int> press_keys_until_exit(const TmuxSession& session) {
  std::optional<int> status;
  TmuxSession::wait_until([&] {
    session.send_keys({"q"});
    status = session.wait_for_exit(std::chrono::milliseconds(100));
    return status.has_value();
  });
  return status;
}

// Break waits for a key before the program ends; a termination signal ends that wait too.
TEST_F(SignalsInTerminal, InterruptWhileTypingIsBreak) {
  struct Case {
    Stage stage;
    int ending_signal;  // sent at "Hit any key to return to system"; 0: a key is pressed
  };
  const Case cases[] = {
      {Stage::TypingAnAnswer, 0}, {Stage::RateMenu, 0}, {Stage::RateMenu, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending_signal);
    SCOPED_TRACE(stage_name(c.stage));
    TypingInTerminal typing(c.stage);
    const auto& [dir, session, row, typed] = typing;
    session.signal_program(SIGINT);
    ASSERT_TRUE(session.wait_for_text(kHitAnyKey));
    EXPECT_EQ(session.rows()[row], typed + "*Break*");
    EXPECT_EQ(session.rows()[row + 1], kHitAnyKey);
    if (c.ending_signal == 0) {
      EXPECT_EQ(press_keys_until_exit(session), 130);
    } else {
      session.signal_program(c.ending_signal);
      EXPECT_EQ(session.wait_for_exit(), 128 + c.ending_signal);
    }
    EXPECT_EQ(session.settings_after(), session.settings_before());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
  }
}

// During the copy SIGINT is no Ctrl-Break: no answer follows, and the program goes on.
TEST_F(SignalsInTerminal, InterruptDuringTheCopyChangesNothing) {
  const std::string samples = pattern_bytes(kLargeInput);
  TempDirectory dir;
  write_file(dir / "in.raw", samples);
  FifoReader snd(dir / "out.snd");
  TmuxSession session(program(), {80, 25, dir.path()});
  reach_first_question(session);
  session.send_text("in.raw");
  ASSERT_TRUE(row_becomes(session, kInputPromptRow, kInputPrompt + "in.raw"));
  session.send_keys({"Enter"});
  ASSERT_TRUE(session.wait_for_text(kSndPrompt));
  session.send_text("out.snd");
  session.send_keys({"Enter"});
  ASSERT_TRUE(session.wait_for_text(kEmbedPrompt));
  session.send_text("tune");
  session.send_keys({"Enter"});
  ASSERT_TRUE(session.wait_for_text(kRatePromptShown));
  session.send_text("3");
  session.send_keys({"Enter"});
  ASSERT_TRUE(snd.read_at_least(kReadBeforeActing));
  session.signal_program(SIGINT);
  session.send_text("echo typed ahead");
  session.send_keys({"Enter"});
  ASSERT_TRUE(snd.read_to_end());
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(session.unread_input(), "");
  EXPECT_EQ(snd.bytes(),
            snd_header("tune", 22000, static_cast<std::int32_t>(samples.size()) + 1) + samples);
  EXPECT_TRUE(session.wait_for_text(kFarewellStart));
  EXPECT_EQ(session.settings_after(), session.settings_before());
}

// The program's terminal, reached from outside as tmux's pane shows it: its standard input.
class ProgramTerminal {
 public:
  explicit ProgramTerminal(int pid) {
    const auto name = std::filesystem::read_symlink(std::filesystem::path("/proc") /
                                                    std::to_string(pid) / "fd" / "0");
    fd_ = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  ~ProgramTerminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProgramTerminal(const ProgramTerminal&) = delete;
  ProgramTerminal& operator=(const ProgramTerminal&) = delete;

  bool is_open() const { return fd_ >= 0; }

  // Bytes shown as if the program had written them.
  void show(std::string_view bytes) const {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The size the terminal reports to its programs; they get SIGWINCH. tmux keeps its pane as
  // it is, so the pane shows exactly what the program draws, nothing reflowed.
  void report_size(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(fd_, TIOCSWINSZ, &size), 0);
  }

 private:
  int fd_ = -1;
};

// What the program's terminal has of the cursor and the scroll region, as tmux keeps it.
struct TerminalModes {
  std::string cursor_visible;
  std::string region_top;
  std::string region_bottom;
  std::vector<std::string> cursor_shapes;
  bool operator==(const TerminalModes&) const = default;
};

void PrintTo(const TerminalModes& modes, std::ostream* out) {
  *out << "cursor " << modes.cursor_visible << ", region " << modes.region_top << ".."
       << modes.region_bottom << ", shapes";
  for (const std::string& shape : modes.cursor_shapes) *out << " ESC" << shape.substr(1);
}

TerminalModes terminal_modes(const TmuxSession& session) {
  return {session.pane_format("#{cursor_flag}"), session.pane_format("#{scroll_region_upper}"),
          session.pane_format("#{scroll_region_lower}"), session.attached_cursor_shapes()};
}

// A hidden cursor, a scroll region and a cursor shape of its own, as a drawing cut short by
// the end would leave them: every way of ending gives the terminal back without them.
TEST_F(SignalsInTerminal, EveryEndGivesTheCursorAndTheWholeScreenBack) {
  enum class End { TerminationSignal, FatalSignal, BreakThenKey };
  const TerminalModes as_left{"0", "2", "9", {}};
  const TerminalModes given_back{"1", "0", "24", {}};
  for (const End end : {End::TerminationSignal, End::FatalSignal, End::BreakThenKey}) {
    SCOPED_TRACE(static_cast<int>(end));
    TmuxSession session(program(), {});
    ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
    wait_until_waiting(session);
    if (end == End::BreakThenKey) {
      // Held at the key wait, the Break ends the first answer.
      session.signal_program(SIGINT);
      wait_until_waiting(session);
      session.send_keys({"x"});
      ASSERT_TRUE(session.wait_for_text(kInputPrompt + "*Break*"));
      ASSERT_TRUE(session.wait_for_text(kHitAnyKey));
      wait_until_waiting(session);
    }
    const ProgramTerminal terminal(session.program_pid());
    ASSERT_TRUE(terminal.is_open());
    // The shape first: an attached terminal is told it only while the cursor shows.
    terminal.show("\x1b[4 q");
    ASSERT_EQ(session.attached_cursor_shapes(), std::vector<std::string>{"\x1b[4 q"});
    terminal.show("\x1b[?25l\x1b[3;10r");
    ASSERT_EQ(terminal_modes(session), as_left);
    switch (end) {
      case End::TerminationSignal:
        session.signal_program(SIGTERM);
        EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
        break;
      case End::FatalSignal:
        session.signal_program(SIGSEGV);
        EXPECT_EQ(session.wait_for_exit(), 128 + SIGSEGV);
        break;
      case End::BreakThenKey:
        EXPECT_EQ(press_keys_until_exit(session), 130);
        break;
    }
    EXPECT_EQ(terminal_modes(session), given_back);
  }
}

// Stopped from outside, the program gives the terminal back to the shell; continued, it
// takes raw mode again and draws its screen again from its grid, and the answer goes on.
TEST_F(SignalsInTerminal, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  TempDirectory dir;
  TmuxSession session(program(), {80, 25, dir.path()});
  const auto [row, typed] = reach_with_typing(session, Stage::TypingAnAnswer);
  // Insert mode: the cursor is a block.
  session.send_keys({"IC"});
  wait_until_waiting(session);
  const std::vector<std::string> block{"\x1b[2 q"};
  ASSERT_EQ(session.attached_cursor_shapes(), block);
  const int pid = session.program_pid();
  const ProgramTerminal terminal(pid);
  ASSERT_TRUE(terminal.is_open());
  session.signal_program(SIGTSTP);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return process_state(pid) == 'T'; }));
  EXPECT_EQ(run_shell("stty -g < /proc/" + std::to_string(pid) + "/fd/0").output,
            session.settings_before());
  EXPECT_TRUE(session.attached_cursor_shapes().empty());
  // Meanwhile the pane loses what it showed.
  terminal.show("\x1b[H\x1b[2J");
  ASSERT_TRUE(pane_becomes(session, std::vector<std::string>(25)));
  ::kill(pid, SIGCONT);
  EXPECT_TRUE(row_becomes(session, row, typed));
  EXPECT_EQ(session.rows()[2], "-All non wave files will simply get a modified Deskmate Header");
  EXPECT_EQ(session.attached_cursor_shapes(), block);
  session.send_text("aw");
  session.send_keys({"Enter"});
  EXPECT_TRUE(session.wait_for_text(kSndPrompt));
  EXPECT_EQ(session.rows()[row], kInputPrompt + "in.raw");
}

TEST_F(SignalsInTerminal, ResizeSignalDrawsTheScreenAgainFromItsGrid) {
  TmuxSession session(program(), {});
  ASSERT_TRUE(session.wait_for_text(kPressAnyKey));
  wait_until_waiting(session);
  const ProgramTerminal terminal(session.program_pid());
  ASSERT_TRUE(terminal.is_open());
  // The pane loses what it showed; only the program's grid can bring it back.
  terminal.show("\x1b[H\x1b[2J");
  ASSERT_TRUE(pane_becomes(session, std::vector<std::string>(25)));
  session.signal_program(SIGWINCH);
  EXPECT_TRUE(pane_becomes(session, shown_rows(lines_of(kFirstScreen), 80, 25)));
  EXPECT_EQ(session.cursor(), std::make_pair(14, 1));
  // The wait goes on: a key still ends it.
  session.send_keys({"x"});
  EXPECT_TRUE(session.wait_for_text(kInputPrompt));
}

// Types `text` and waits until the program has written what it draws for it (even where
// none of it can be seen) and waits again.
void type_and_wait_for_the_answer(const TmuxSession& session, int pid, std::string_view text) {
  wait_until_waiting(session);
  const long written = written_bytes(pid);
  session.send_text(text);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return written_bytes(pid) > written; }));
  wait_until_waiting(session);
}

// A terminal made smaller shows the rows that end at the cursor's row and the columns around
// the cursor, so that the typing stays in view, also as the text scrolls; the screen keeps
// its 80 by 25 cells, and once the terminal has grown again all of them show, also what was
// typed while only a part could be seen.
TEST_F(SignalsInTerminal, SmallerTerminalIsClippedAndGrowingShowsAllAgain) {
  TmuxSession session(program(), {});
  reach_first_question(session);
  // Three refused answers bring the question down to row 23, below a 20-row terminal.
  std::string printed = kInstructionScreen;
  for (int refusal = 0; refusal < 3; ++refusal) {
    session.send_text("a,b");
    session.send_keys({"Enter"});
    printed += kInputPrompt + "a,b\r\n\r\nRedo from start\r\n";
  }
  ASSERT_TRUE(row_becomes(session, 22, kInputPrompt));
  session.send_text("ab");
  ASSERT_TRUE(row_becomes(session, 22, kInputPrompt + "ab"));
  wait_until_waiting(session);
  const int pid = session.program_pid();
  const ProgramTerminal terminal(pid);
  ASSERT_TRUE(terminal.is_open());

  // The cursor's row 23 is the last of the 20 shown, and its column 43 beyond the first 40:
  // the columns shown move right by half the width, to 21..60.
  terminal.report_size(40, 20);
  const std::vector<std::string> small =
      shown_rows(lines_of(printed + kInputPrompt + "ab\r\n"), 40, 20, 4, 21);
  ASSERT_TRUE(pane_becomes(session, small));
  EXPECT_EQ(small[19], kInputPrompt.substr(20) + "ab");
  EXPECT_EQ(session.cursor(), std::make_pair(20, 23));

  // Typed on, it shows where it is typed.
  type_and_wait_for_the_answer(session, pid, ",x");
  EXPECT_EQ(session.rows(),
            shown_rows(lines_of(printed + kInputPrompt + "ab,x\r\n"), 40, 20, 4, 21));
  EXPECT_EQ(session.cursor(), std::make_pair(20, 25));

  // Refused again, the text scrolls up two rows and the question comes to row 24: the rows
  // shown follow it; its column 41 is still among the columns shown.
  session.send_keys({"Enter"});
  printed += kInputPrompt + "ab,x\r\n\r\nRedo from start\r\n";
  EXPECT_TRUE(
      pane_becomes(session, shown_rows(lines_of(printed + kInputPrompt + "\r\n"), 40, 20, 5, 21)));
  EXPECT_EQ(session.cursor(), std::make_pair(20, 21));

  type_and_wait_for_the_answer(session, pid, "ok");
  terminal.report_size(80, 25);
  EXPECT_TRUE(
      pane_becomes(session, shown_rows(lines_of(printed + kInputPrompt + "ok\r\n"), 80, 25)));
  EXPECT_EQ(session.cursor(), std::make_pair(24, 43));
  // The line was kept whole: it is the answer the program goes on with.
  session.send_keys({"Enter"});
  EXPECT_TRUE(session.wait_for_text(kSndPrompt));
}

// --- Redirected standard input and output ---

std::string first_question() { return kFirstScreen + kInstructionScreen + kInputPrompt; }

TEST(SignalsRedirected, EndingSignalsAtTheKeyWaitAndWhileAnAnswerIsRead) {
  struct Case {
    std::string sent;
    std::string output_before;  // what the program has printed when the signal comes
    int signal_number;
  };
  const Case cases[] = {
      {"", kFirstScreen, SIGTERM},
      {"xin.r", first_question(), SIGHUP},
      {"xin.raw\r\nout.snd\r\ntune\r\n",
       first_question() + "in.raw\r\n" + kSndPrompt + "out.snd\r\n" + kEmbedPrompt + "tune\r\n" +
           kChecking + rate_menu("").substr(0, rate_menu("").size() - 2),
       SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    TempDirectory dir;
    write_file(dir / "in.raw", "abc");
    PipedProgram run(dir.path());
    run.send(c.sent);
    ASSERT_TRUE(run.wait_for_output_ending(c.output_before)) << run.output();
    ASSERT_TRUE(wait_until_sleeping(run.pid()));
    run.signal(c.signal_number);
    EXPECT_EQ(run.wait_for_exit(), 128 + c.signal_number);
    EXPECT_EQ(run.output(), c.output_before);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
  }
}

// Without a terminal there is no "Hit any key to return to system".
TEST(SignalsRedirected, InterruptWhileAnAnswerIsReadIsBreak) {
  TempDirectory dir;
  PipedProgram run(dir.path());
  run.send("xin.r");
  ASSERT_TRUE(run.wait_for_output_ending(first_question()));
  ASSERT_TRUE(wait_until_sleeping(run.pid()));
  run.signal(SIGINT);
  EXPECT_EQ(run.wait_for_exit(), 130);
  EXPECT_EQ(run.output(), first_question() + "*Break*");
}

// The key wait goes on after SIGINT; the Break is held and ends the first answer as soon as
// it is asked, before any of its keys.
TEST(SignalsRedirected, InterruptAtTheKeyWaitIsHeldForTheNextAnswer) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  PipedProgram run(dir.path());
  ASSERT_TRUE(run.wait_for_output_ending(kFirstScreen));
  ASSERT_TRUE(wait_until_sleeping(run.pid()));
  run.signal(SIGINT);
  ASSERT_TRUE(wait_until_sleeping(run.pid()));
  EXPECT_EQ(run.output(), kFirstScreen);
  run.send("xin.raw\r\nout.snd\r\ntune\r\n1\r\n");
  run.close_input();
  EXPECT_EQ(run.wait_for_exit(), 130);
  EXPECT_EQ(run.output(), first_question() + "*Break*");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
}

TEST(SignalsRedirected, EndingSignalDuringTheCopyKeepsWhatWasWritten) {
  const std::string samples = pattern_bytes(kLargeInput);
  const std::string whole =
      snd_header("n", 5500, static_cast<std::int32_t>(samples.size()) + 1) + samples;
  TempDirectory dir;
  write_file(dir / "in.raw", samples);
  FifoReader snd(dir / "out.snd");
  PipedProgram run(dir.path());
  run.send("xin.raw\r\nout.snd\r\nn\r\n1\r\n");
  ASSERT_TRUE(snd.read_at_least(kReadBeforeActing));
  const std::size_t read_before = snd.bytes().size();
  run.signal(SIGTERM);
  ASSERT_TRUE(snd.read_to_end());
  EXPECT_EQ(run.wait_for_exit(), 128 + SIGTERM);
  EXPECT_TRUE(stopped_early(snd.bytes(), whole, read_before));
  EXPECT_TRUE(run.output().ends_with(rate_menu("1"))) << run.output();
}

// The .snd file is a named pipe whose reader has stopped reading: the copy waits in a write
// that nothing will finish. A termination signal still ends the program at once, also when
// the wait comes in the copy's last, short block, after which no block begins: the program
// ends with the signal's status once the files are closed, not as if it had succeeded.
TEST(SignalsRedirected, EndingSignalEndsAWriteThatWaitsForever) {
  struct Case {
    std::size_t samples;
    int signal_number;
  };
  // 64 whole blocks and a short one: the pipe (64 KiB) fills inside the short block.
  constexpr std::size_t kFullInTheLastBlock = 64 * 1024 + 600;
  const Case cases[] = {{kLargeInput, SIGTERM},
                        {kLargeInput, SIGHUP},
                        {kLargeInput, SIGQUIT},
                        {kFullInTheLastBlock, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.samples << " bytes, signal " << c.signal_number);
    const std::string samples = pattern_bytes(c.samples);
    const std::string whole =
        snd_header("n", 5500, static_cast<std::int32_t>(samples.size()) + 1) + samples;
    TempDirectory dir;
    write_file(dir / "in.raw", samples);
    FifoReader snd(dir / "out.snd");
    PipedProgram run(dir.path());
    run.send("xin.raw\r\nout.snd\r\nn\r\n1\r\n");
    ASSERT_TRUE(run.wait_for_output_ending(rate_menu("1")));
    ASSERT_TRUE(wait_until_sleeping(run.pid()));
    run.signal(c.signal_number);
    EXPECT_EQ(run.wait_for_exit(std::chrono::milliseconds(3000)), 128 + c.signal_number);
    EXPECT_EQ(run.output(),
              kFirstScreen + name_questions("in.raw", "out.snd", "n") + kChecking + rate_menu("1"));
    // What the pipe took before the signal is there, and the program's end closed it.
    ASSERT_TRUE(snd.read_to_end());
    EXPECT_TRUE(stopped_early(snd.bytes(), whole, kSndHeaderSize));
  }
}

// Standard output is a pipe whose reader stops reading and goes in the middle of the first
// screens: the writes after that fail (SIGPIPE ignored, EPIPE lost), and the run is what it
// would be otherwise. What the reader took is the output's beginning, byte for byte.
TEST(SignalsRedirected, ReaderLeavingStandardOutputStopsNothing) {
  struct Case {
    std::string input;
    std::string answers;
    int status;
    std::optional<std::string> snd;
  };
  const std::string samples = pattern_bytes(5000);
  const std::string wav = wav_file(1, 11025, pattern_bytes(700));
  const auto riff_size = static_cast<std::int32_t>(wav.size() - 8);
  const Case cases[] = {
      {samples, "xin.raw\r\nout.snd\r\nraw\r\n3\r\n", 0, snd_header("raw", 22000, 5001) + samples},
      {wav, "xin.raw\r\nout.snd\r\nwave\r\n", 0,
       snd_header("wave", 11000, riff_size + 1) + wav.substr(40)},
      {samples, "xnothere\r\nout.snd\r\nx\r\n", 53, std::nullopt},
      {samples, "xin.r\x03", 130, std::nullopt},
      {samples, "xin.raw\r\nout", 62, std::nullopt},
  };
  // Every case shows both screens first; the reader leaves inside the second.
  static constexpr std::size_t kTaken = 700;
  const std::string screens = kFirstScreen + kInstructionScreen;
  ASSERT_GT(screens.size(), kTaken + 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    TempDirectory dir;
    write_file(dir / "in.raw", c.input);
    RunOptions options;
    options.in_child = [] {
      // The program must not count on a SIGPIPE ignored by whoever started it.
      ::signal(SIGPIPE, SIG_DFL);
      int ends[2];
      if (::pipe(ends) != 0) ::_exit(122);
      // The reader: passes on the first bytes to the test's capture, then closes its end.
      const pid_t reader = ::fork();
      if (reader < 0) ::_exit(123);
      if (reader == 0) {
        ::close(ends[1]);
        char bytes[kTaken];
        std::size_t taken = 0;
        while (taken < kTaken) {
          const ssize_t got = ::read(ends[0], bytes + taken, kTaken - taken);
          if (got <= 0) break;
          taken += static_cast<std::size_t>(got);
        }
        if (::write(1, bytes, taken) < 0) ::_exit(1);
        ::_exit(0);
      }
      ::close(ends[0]);
      ::dup2(ends[1], 1);
      ::close(ends[1]);
    };
    const RunResult run = run_program(dir.path(), c.answers, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, screens.substr(0, kTaken));
    if (c.snd) {
      EXPECT_EQ(read_file(dir / "out.snd"), *c.snd);
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
