#include "dialogue/console/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace sndconv {
namespace {

TEST(NumberText, PrintsSignDigitsAndOneTrailingBlank) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {22000.0F, " 22000 "},
      {2.0F, " 2 "},
      {0.0F, " 0 "},
      {-0.0F, " 0 "},  // a negative zero gets the blank too
      {-1.0F, "-1 "},
      {1.5F, " 1.5 "},
      {0.5F, " .5 "},
      {-0.5F, "-.5 "},
      {123.456F, " 123.456 "},
      {0.001F, " .001 "},
      {1234567.0F, " 1234567 "},
      {9999999.0F, " 9999999 "},
      {10000000.0F, " 1E+07 "},
      {16777216.0F, " 1.677722E+07 "},
      {0.0000001F, " .0000001 "},
      {0.00000015F, " 1.5E-07 "},
      {0.01234567F, " 1.234567E-02 "},
      {-2147483648.0F, "-2.147484E+09 "},
      {FLT_MAX, " 3.402823E+38 "},             // 3.4028234...E+38
      {FLT_TRUE_MIN, " 1.401298E-45 "},        // the smallest subnormal
      {FLT_MIN, " 1.175494E-38 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
  }
}

// The eighth digit alone decides: 5 or more raises the seventh digit, carrying to the left.
TEST(NumberText, EighthDigitRoundsTiesUpAndCarries) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {12345675.0F, " 1.234568E+07 "},  // an 8th digit of 5 goes up
      {12345674.0F, " 1.234567E+07 "},
      {12999995.0F, " 1.3E+07 "},       // the carry leaves zeros, which are dropped
      {29999996.0F, " 3E+07 "},
      {1e11F, " 1E+11 "},               // 99 999 997 952: carry out of the first digit
      {999999.9375F, " 999999.9 "},     // 8th digit 3: the nines stay
      {0.99999994F, " .9999999 "},      // 0.999999940...: 8th digit 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace sndconv
