#include "dialogue/console/answer_parse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace sndconv {
namespace {

constexpr auto kAccepted = AnswerOutcome::Accepted;
constexpr auto kRefused = AnswerOutcome::Refused;
constexpr auto kFailed = AnswerOutcome::Failed;

TEST(AnswerParse, TextAnswersKeepWhatIsTypedOrAreRefused) {
  struct Case {
    std::string line;
    AnswerOutcome outcome;
    std::string text;
  };
  const Case cases[] = {
      {"", kAccepted, ""},
      {" \t\n ", kAccepted, ""},
      {"  name  ", kAccepted, "name"},
      {"\t\nname", kAccepted, "name"},
      {"My Sound 1", kAccepted, "My Sound 1"},  // inner blanks and case as typed
      {"name\t", kAccepted, "name\t"},          // only spaces are trimmed from the end
      {"a,b", kRefused, ""},
      {"a ,", kRefused, ""},
      {",", kRefused, ""},
      {"\"a,b\"", kAccepted, "a,b"},
      {"  \"  a  \"  ", kAccepted, "  a  "},  // blanks inside quotes stay
      {"\"a,b", kAccepted, "a,b"},            // an unclosed quote takes the rest
      {"\"\"", kAccepted, ""},
      {"\"ab\"c", kRefused, ""},
      {"\"ab\" ,", kRefused, ""},
      {"ab\"c\"", kAccepted, "ab\"c\""},  // a quote that does not open the answer is a byte
  };
  for (const Case& c : cases) {
    const TextAnswer answer = convert_text_answer(c.line);
    EXPECT_EQ(answer.outcome, c.outcome) << c.line;
    EXPECT_EQ(answer.text, c.text) << c.line;
    EXPECT_EQ(answer.failure_text, "") << c.line;
  }
}

struct NumberCase {
  std::string line;
  AnswerOutcome outcome;
  float value;  // for accepted lines
  std::string failure_text;
};

void expect_number_cases(const NumberCase* begin, const NumberCase* end) {
  for (const NumberCase* c = begin; c != end; ++c) {
    const NumberAnswer answer = convert_number_answer(c->line);
    EXPECT_EQ(answer.outcome, c->outcome) << c->line;
    if (c->outcome == kAccepted) {
      EXPECT_EQ(answer.value, c->value) << c->line;
    }
    EXPECT_EQ(answer.failure_text, c->failure_text) << c->line;
  }
}

TEST(AnswerParse, DecimalNumbers) {
  const NumberCase cases[] = {
      {"3", kAccepted, 3.0F, ""},
      {" 3 ", kAccepted, 3.0F, ""},
      {"", kAccepted, 0.0F, ""},
      {"-", kAccepted, 0.0F, ""},  // a lone sign
      {".", kAccepted, 0.0F, ""},
      {".5", kAccepted, 0.5F, ""},
      {"-2.5", kAccepted, -2.5F, ""},
      {"1 000", kAccepted, 1000.0F, ""},
      {"- 1\t2\r", kAccepted, -12.0F, ""},  // blanks are skipped anywhere inside the number
      {"1e2", kAccepted, 100.0F, ""},
      {"1D2", kAccepted, 100.0F, ""},
      {"1 E 2", kAccepted, 100.0F, ""},
      {"1d+2", kAccepted, 100.0F, ""},
      {"25e-1", kAccepted, 2.5F, ""},
      {"5E", kAccepted, 5.0F, ""},  // a marker without digits adds nothing
      {"5e-", kAccepted, 5.0F, ""},
      {"0.000123", kAccepted, 0.000123F, ""},
      {"000000000000000000000000012", kAccepted, 12.0F, ""},  // leading zeros do not count
      {"1e-46", kAccepted, 0.0F, ""},                          // underflows quietly
      {"8e-46", kAccepted, FLT_TRUE_MIN, ""},                  // nearest single value
      {"0e99999", kAccepted, 0.0F, ""},
      {"1e99999", kFailed, 0.0F, "Overflow"},  // the exponent saturates at 32767
      {"1e-99999", kAccepted, 0.0F, ""},
      {"1e39", kFailed, 0.0F, "Overflow"},
      {"-1e39", kFailed, 0.0F, "Overflow"},
      {"3.4028236e38", kFailed, 0.0F, "Overflow"},  // past half a unit above the largest
      {"3.40282356e38", kAccepted, FLT_MAX, ""},    // rounds down to the largest value
      {"1,000", kRefused, 0.0F, ""},
      {"12abc", kRefused, 0.0F, ""},
      {"+-5", kRefused, 0.0F, ""},
      {"1 2 x", kRefused, 0.0F, ""},
      {"1e2.5", kRefused, 0.0F, ""},
  };
  expect_number_cases(std::begin(cases), std::end(cases));
}

// A second point before any digit belongs to the number and ends it; after a digit it ends
// the number in front of it, so the rest of the line is refused.
TEST(AnswerParse, SecondDecimalPoint) {
  const NumberCase cases[] = {
      {"..", kAccepted, 0.0F, ""},
      {". .", kAccepted, 0.0F, ""},
      {"-..", kAccepted, 0.0F, ""},
      {"..5", kRefused, 0.0F, ""},
      {"1.2.3", kRefused, 0.0F, ""},
      {"1..", kRefused, 0.0F, ""},
      {".5.", kRefused, 0.0F, ""},
  };
  expect_number_cases(std::begin(cases), std::end(cases));
}

// The digits are read with a 64-bit significand and rounded twice, to double and then to single;
// only the first 18 significant digits count.
TEST(AnswerParse, DigitLimitAndDoubleRounding) {
  const NumberCase cases[] = {
      // 1 + 2^-24 + 4.6e-18 is just above a single-precision tie; in double it is the tie
      // itself, which goes to the even neighbour 1.
      {"1.00000005960464478", kAccepted, 1.0F, ""},
      {"1.0000000596046449", kAccepted, 1.00000012F, ""},
      // 2^60 + 2^36 + 128 is a double tie that goes down to the single tie 2^60 + 2^36, and
      // on to 2^60; the 19th digit that would lift it above is not read.
      {"1152921573326323849", kAccepted, 1152921504606846976.0F, ""},
      {"115292157332632385e1", kAccepted, 1152921642045800448.0F, ""},
      {"1152921573326323840.9", kAccepted, 1152921504606846976.0F, ""},
      // Digits past the 18th still count before the point.
      {"1234567890123456789012", kAccepted, 1234567890123456789012.0F, ""},
      // 2^128 - 2^103 - 6.4e20 rounds up to the double 2^128 - 2^103, a single tie that goes
      // to infinity: an overflow that a single rounding would not give.
      {"340282356779733661e21", kFailed, 0.0F, "Overflow"},
  };
  expect_number_cases(std::begin(cases), std::end(cases));
}

TEST(AnswerParse, RadixNumbers) {
  const NumberCase cases[] = {
      {"&H10", kAccepted, 16.0F, ""},
      {"&hff", kAccepted, 255.0F, ""},
      {"&HFFFF", kAccepted, -1.0F, ""},  // below 65536: a 16-bit integer
      {"&H8000", kAccepted, -32768.0F, ""},
      {"&H10000", kAccepted, 65536.0F, ""},
      {"&HFFFFFFFF", kAccepted, -1.0F, ""},  // otherwise a 32-bit one
      {"&H7FFFFFFF", kAccepted, 2147483648.0F, ""},
      {"&O17", kAccepted, 15.0F, ""},
      {"&o17", kAccepted, 15.0F, ""},
      {"&17", kAccepted, 15.0F, ""},
      {"  &H10  ", kAccepted, 16.0F, ""},
      {"&", kAccepted, 0.0F, ""},  // no digits
      {"&H", kAccepted, 0.0F, ""},
      {"&8", kRefused, 0.0F, ""},  // 8 is no octal digit
      {"&H1G", kRefused, 0.0F, ""},
      {"&H 10", kRefused, 0.0F, ""},  // no blanks among the digits
      {"&H100000000", kFailed, 0.0F, "Overflow"},
      {"&O37777777777", kAccepted, -1.0F, ""},
      {"&O40000000000", kFailed, 0.0F, "Overflow"},
  };
  expect_number_cases(std::begin(cases), std::end(cases));
}

TEST(AnswerParse, TypeMarks) {
  const NumberCase cases[] = {
      {"3!", kAccepted, 3.0F, ""},
      {"3#", kAccepted, 3.0F, ""},
      {"3 ! ", kAccepted, 3.0F, ""},  // after blanks in the decimal form
      {"2.5#", kAccepted, 2.5F, ""},
      {"1e2!", kAccepted, 100.0F, ""},
      {"3!!", kRefused, 0.0F, ""},
      {"32767%", kAccepted, 32767.0F, ""},
      {"0%", kAccepted, 0.0F, ""},
      {"0.%", kFailed, 0.0F, "Type mismatch"},
      {"-32768%", kAccepted, -32768.0F, ""},
      {"32768%", kFailed, 0.0F, "Type mismatch"},
      {"2.0%", kFailed, 0.0F, "Type mismatch"},  // written with a point
      {"1e2%", kFailed, 0.0F, "Type mismatch"},  // written with an exponent
      {"2147483647&", kAccepted, 2147483648.0F, ""},
      {"-2147483648&", kAccepted, -2147483648.0F, ""},
      {"2147483648&", kFailed, 0.0F, "Type mismatch"},
      {"1.5&", kFailed, 0.0F, "Type mismatch"},
      {"&H10!", kAccepted, 16.0F, ""},
      {"&HFFFF%", kAccepted, -1.0F, ""},
      {"&H10000%", kFailed, 0.0F, "Type mismatch"},
      {"&H10000&", kAccepted, 65536.0F, ""},
      {"&H10 !", kRefused, 0.0F, ""},  // in the radix form only directly after the digits
  };
  expect_number_cases(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace sndconv
