// Number answers: the conversion of any line, and ask_number answering from a redirected
// standard input until it ends. An accepted number is finite; a plain decimal number has the
// value its digits say; every answer, printed as the program prints numbers and read back,
// gives the same number to seven digits.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/console/answer_parse.h"
#include "dialogue/console/console.h"
#include "dialogue/console/number_text.h"
#include "dialogue/console/questions.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"

namespace sndconv::fuzz {

namespace {

constexpr std::string_view kPrompt = "Please enter 1,2, or 3 for the sampling rate: ";
constexpr std::size_t kMaxPlainDigits = 18;
constexpr std::size_t kMaxPlainExponentDigits = 4;
// Seven printed digits are within one unit of the seventh digit; reading back rounds once more.
constexpr double kReadBackError = 1.1e-6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with blanks (32, 9, 10) anywhere, nothing else: the text that strtold
// reads the same way, or nothing for any other line.
std::optional<std::string> plain_decimal(std::string_view line) {
  std::string packed;
  for (const char c : line) {
    if (c != ' ' && c != '\t' && c != '\n') packed.push_back(c);
  }
  std::size_t pos = 0;
  std::string text;
  if (pos < packed.size() && (packed[pos] == '+' || packed[pos] == '-')) text += packed[pos++];
  std::size_t digits = 0;
  bool point = false;
  for (; pos < packed.size(); ++pos) {
    const char c = packed[pos];
    if (is_digit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    text += c;
  }
  if (digits == 0 || digits > kMaxPlainDigits) return std::nullopt;
  if (pos < packed.size() && std::string_view("eEdD").find(packed[pos]) != std::string_view::npos) {
    ++pos;
    std::string exponent = "e";
    if (pos < packed.size() && (packed[pos] == '+' || packed[pos] == '-')) {
      exponent += packed[pos++];
    }
    std::size_t exponent_digits = 0;
    for (; pos < packed.size() && is_digit(packed[pos]); ++pos, ++exponent_digits) {
      exponent += packed[pos];
    }
    if (exponent_digits > kMaxPlainExponentDigits) return std::nullopt;
    if (exponent_digits > 0) text += exponent;  // a marker without digits adds nothing
  }
  if (pos != packed.size()) return std::nullopt;
  return text;
}

void check_number_conversion(std::string_view line) {
  const NumberAnswer answer = convert_number_answer(line);
  switch (answer.outcome) {
    case AnswerOutcome::Accepted:
      check(std::isfinite(answer.value), "an accepted number that is not finite");
      check(answer.failure_text.empty(), "a failure text without a failure");
      break;
    case AnswerOutcome::Refused:
      check(answer.failure_text.empty(), "a failure text without a failure");
      break;
    case AnswerOutcome::Failed:
      check(answer.failure_text == "Overflow" || answer.failure_text == "Type mismatch",
            "an unknown failure text");
      break;
  }

  const std::optional<std::string> plain = plain_decimal(line);
  if (!plain) return;
  // 64-bit significand, then double, then single; past the single range an overflow.
  const long double wide = std::strtold(plain->c_str(), nullptr);
  const double single_limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(wide) > DBL_MAX || std::fabs(static_cast<double>(wide)) >= single_limit) {
    check(answer.outcome == AnswerOutcome::Failed && answer.failure_text == "Overflow",
          "a decimal number beyond the single range is not an overflow");
    return;
  }
  check(answer.outcome == AnswerOutcome::Accepted, "a plain decimal number is not accepted");
  const auto expected = static_cast<float>(static_cast<double>(wide));
  check(answer.value == expected, "a plain decimal number has another value");
  // Digits that are all zeros give a positive zero (a tiny number may round to -0).
  if (plain->find_first_of("123456789") == std::string::npos ||
      plain->find_first_of("123456789") > plain->find_first_of("eE")) {
    check(!std::signbit(answer.value), "a zero answer is not a positive zero");
  }
}

// What the program prints for a number reads back as the same number, to seven digits.
void check_read_back(float value) {
  const std::string printed = number_text(value);
  const NumberAnswer back = convert_number_answer(printed);
  check(back.outcome == AnswerOutcome::Accepted, "a printed number is not accepted back");
  const double error = std::fabs(static_cast<double>(back.value) - static_cast<double>(value));
  check(error <= std::fabs(static_cast<double>(value)) * kReadBackError + 2 * FLT_TRUE_MIN,
        "a printed number reads back as another number");
}

}  // namespace

void run_number_answer(std::string_view data) {
  if (data.empty()) return;
  for (const std::string_view line : script_lines(data.substr(1))) check_number_conversion(line);
  const FuzzConsoleSetup setup = setup_from_byte(static_cast<std::uint8_t>(data[0]));
  FuzzConsole fuzz(setup, data.substr(1));
  Console& console = fuzz.console();
  answer_until_the_end(fuzz, [&] {
    const float value = ask_number(console, kPrompt);
    check(std::isfinite(value), "ask_number gave a number that is not finite");
    check_read_back(value);
    console.print_number(value);
    console.end_line();
    fuzz.check_state();
  });
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_number_answer(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
