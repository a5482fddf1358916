#include "dialogue/console/questions.h"

#include <utility>

#include "dialogue/console/answer_parse.h"
#include "dialogue/console/console.h"
#include "dialogue/console/line_editor.h"

namespace sndconv {

namespace {

constexpr std::string_view kRedo = "Redo from start";

// Prompt, typed line and its line end. With only standard output redirected the typing was
// shown on the screen, so the screen moves to a new row as well.
std::string read_line(Console& console, std::string_view prompt) {
  console.write_chars(prompt);
  std::string line = read_answer_line(console);
  console.end_line();
  if (console.state().typing_shown_apart()) {
    console.screen().line_end();
    console.flush();
  }
  return line;
}

void write_line(Console& console, std::string_view text) {
  console.write_chars(text);
  console.end_line();
}

// After a refused line: an empty row, the failure's text when there is one, "Redo from start".
void refuse(Console& console, AnswerOutcome outcome, std::string_view failure_text) {
  console.end_line();
  if (outcome == AnswerOutcome::Failed) write_line(console, failure_text);
  write_line(console, kRedo);
}

}  // namespace

std::string ask_text(Console& console, std::string_view prompt) {
  for (;;) {
    TextAnswer answer = convert_text_answer(read_line(console, prompt));
    if (answer.outcome == AnswerOutcome::Accepted) return std::move(answer.text);
    refuse(console, answer.outcome, answer.failure_text);
  }
}

float ask_number(Console& console, std::string_view prompt) {
  for (;;) {
    const NumberAnswer answer = convert_number_answer(read_line(console, prompt));
    if (answer.outcome == AnswerOutcome::Accepted) return answer.value;
    refuse(console, answer.outcome, answer.failure_text);
  }
}

}  // namespace sndconv
