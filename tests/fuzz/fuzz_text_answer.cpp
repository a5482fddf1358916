// Text answers: the conversion of any line, and ask_text answering from a redirected standard
// input until it ends. An accepted answer is a piece of its line; a line without a double
// quote or a comma is always accepted, without the blanks around it.

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/console/answer_parse.h"
#include "dialogue/console/console.h"
#include "dialogue/console/questions.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"

namespace sndconv::fuzz {

namespace {

constexpr std::string_view kPrompt = "Please enter the name of the input file:";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void check_text_conversion(std::string_view line) {
  const TextAnswer answer = convert_text_answer(line);
  check(answer.outcome != AnswerOutcome::Failed, "a text answer failed");
  check(answer.failure_text.empty(), "a failure text without a failure");
  if (answer.outcome == AnswerOutcome::Refused) {
    check(answer.text.empty(), "a refused answer keeps a text");
    return;
  }
  check(line.find(answer.text) != std::string_view::npos, "an answer that is not in its line");
  if (line.find_first_of("\",") != std::string_view::npos) return;
  // Leading blanks (32, 9, 10) go, and trailing spaces (32) only.
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && line[last - 1] == ' ') --last;
  check(answer.text == line.substr(first, last - first),
        "a plain answer is not its line without the blanks around it");
}

}  // namespace

void run_text_answer(std::string_view data) {
  if (data.empty()) return;
  for (const std::string_view line : script_lines(data.substr(1))) check_text_conversion(line);
  const FuzzConsoleSetup setup = setup_from_byte(static_cast<std::uint8_t>(data[0]));
  FuzzConsole fuzz(setup, data.substr(1));
  answer_until_the_end(fuzz, [&] {
    const std::string answer = ask_text(fuzz.console(), kPrompt);
    check(answer.size() <= 255, "a text answer longer than 255 bytes");
    check(answer.find('\0') == std::string::npos, "the byte 0 in a text answer");
    fuzz.check_state();
    const ConsoleState& state = fuzz.console().state();
    check((setup.out_redirected ? state.stream_column : state.column) == 1,
          "the next output does not begin a line after an answer");
  });
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_text_answer(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
