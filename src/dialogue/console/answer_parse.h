#pragma once
// Turning a typed answer line into the answer of a question. A line that is not a valid
// answer is refused; a conversion that fails names its failure ("Overflow").

#include <string>
#include <string_view>

namespace sndconv {

enum class AnswerOutcome {
  Accepted,  // the answer is in `text` or `value`
  Refused,   // "Redo from start"
  Failed,    // `failure_text` ("Overflow", "Type mismatch", "Out of string space"), then refused
};

struct TextAnswer {
  AnswerOutcome outcome = AnswerOutcome::Refused;
  std::string text;
  std::string failure_text;
};

struct NumberAnswer {
  AnswerOutcome outcome = AnswerOutcome::Refused;
  float value = 0.0F;
  std::string failure_text;
};

// Both check that only blanks (32, 9, 10) follow the answer up to the end of the line.
TextAnswer convert_text_answer(std::string_view line);
NumberAnswer convert_number_answer(std::string_view line);

}  // namespace sndconv
