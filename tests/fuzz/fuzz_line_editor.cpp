// Lines typed one after the other until the keys end, from a redirected standard input or a
// terminal's keyboard: every line holds 0..255 characters and never the byte 0, the screen
// shows the finished line where the cursor stands, and a line of plain characters from a
// redirected standard input is exactly what was typed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/console/line_editor.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"

namespace sndconv::fuzz {

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kGroup = 16;  // characters placed together from a redirected input

// Keys that are typed characters when they come from a redirected standard input.
bool is_character_key(std::uint8_t key) {
  // The byte 0 (placed as 254), Ctrl-A, D, O, P, Q, S, V, W, X, Y, Z.
  constexpr std::string_view kControlCharacters{
      "\x00\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 12};
  return key >= 32 || kControlCharacters.find(static_cast<char>(key)) != std::string_view::npos;
}

// The line that keys made of characters and line feeds give, ending in a carriage return:
// groups of 16 characters (fewer before another key), each dropped whole when it would pass
// 255 characters; the byte 0 is the character 254. Nothing when another key is among them.
std::optional<std::string> plain_line(std::string_view keys) {
  std::string text;
  std::string held;
  const auto place = [&] {
    if (text.size() + held.size() <= kMaxLine) text += held;
    held.clear();
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto key = static_cast<std::uint8_t>(keys[i]);
    if (key == '\r' && i + 1 == keys.size()) {
      place();
      return text;
    }
    if (key == '\n') {
      place();
    } else if (is_character_key(key)) {
      held.push_back(key == 0 ? '\xFE' : static_cast<char>(key));
      if (held.size() == kGroup) place();
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The cells before the cursor show the end of the line, as far as the screen reaches back.
void check_line_shown(const Console& console, const std::string& line) {
  const ConsoleState& state = console.state();
  const long width = console.screen().width();
  const long cursor = (state.row - 1) * width + (std::min<long>(state.column, width + 1) - 1);
  for (long k = 1; k <= static_cast<long>(line.size()) && k <= cursor; ++k) {
    const long cell = cursor - k;
    const auto shown = console.grid().at(static_cast<int>(cell / width) + 1,
                                         static_cast<int>(cell % width) + 1);
    check(shown == static_cast<std::uint8_t>(line[line.size() - static_cast<std::size_t>(k)]),
          "the screen does not show the finished line before the cursor");
  }
}

}  // namespace

void run_line_editor(std::string_view data) {
  if (data.empty()) return;
  const FuzzConsoleSetup setup = setup_from_byte(static_cast<std::uint8_t>(data[0]));
  FuzzConsole fuzz(setup, data.substr(1));
  Console& console = fuzz.console();
  // The typing is shown on the screen unless standard output is redirected as well.
  const bool shown = !setup.out_redirected;
  answer_until_the_end(fuzz, [&] {
    const std::size_t out_before = fuzz.out().size();
    // A full row puts the line's start on the next one.
    const int start_row =
        console.state().row + (console.state().column > console.screen().width() ? 1 : 0);
    const long scrolls_before = fuzz.display().scrolls();
    const std::string line = read_answer_line(console);
    const std::string keys = fuzz.keys().take_log();
    check(line.size() <= kMaxLine, "a line longer than 255 characters");
    check(line.find('\0') == std::string::npos, "the byte 0 stands in a line");
    fuzz.check_state();
    if (!setup.keyboard) {
      if (const std::optional<std::string> expected = plain_line(keys)) {
        check(line == *expected, "a line of plain characters is not what was typed");
      }
    }
    // Checked while the line's start is still on the screen: a line whose start has
    // scrolled away above row 1 is not drawn again when it grows shorter.
    const bool start_on_screen = start_row - (fuzz.display().scrolls() - scrolls_before) >= 1;
    if (shown && setup.with_display && start_on_screen) check_line_shown(console, line);
    if (setup.out_redirected) {
      check(fuzz.out().size() >= out_before + line.size() &&
                fuzz.out().compare(fuzz.out().size() - line.size(), line.size(), line) == 0,
            "a redirected standard output does not end with the finished line");
    }
    // What the questions do between lines: the line end, and now and then a printed item
    // or a cleared screen (which shows the function-key line when Ctrl-T switched it on).
    console.end_line();
    if (!line.empty() && line[0] == '!') console.clear_screen();
    if (!line.empty() && line[0] == '?') console.print_text(line);
    fuzz.check_state();
  });
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_line_editor(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
