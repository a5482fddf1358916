#include "dialogue/console/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sndconv {

namespace {

// A float's exact decimal expansion has at most 112 significant digits (the largest
// subnormal), so this many after the point in scientific form are exact, never rounded.
constexpr int kExactPrecision = 120;
constexpr int kKeptDigits = 7;
constexpr std::int64_t kCarryOut = 10'000'000;  // seven nines plus one

// The significant digits of a number and the power of ten they are scaled by.
struct Digits {
  std::string text;  // no leading or trailing zeros, at least one digit
  int exponent = 0;  // the magnitude is `text`, read as a whole number, times 10^exponent
};

// The first seven significant digits of a finite nonzero magnitude, rounded by the eighth digit
// alone (5 or more rounds up), trailing zeros dropped. The digits come from the exact value: a
// rounded expansion could carry into the eighth digit.
Digits rounded_digits(double magnitude) {
  char buffer[kExactPrecision + 16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kExactPrecision);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // "d.ddd...e+XX" or "d.ddd...e-XX"
  std::string_view exponent_text = text.substr(text.find('e') + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int power = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), power);

  // text[0] is the first digit, text[1] the point, text[2...] the following digits.
  std::int64_t kept = 0;
  for (int i = 0; i < kKeptDigits; ++i) {
    const char digit = i == 0 ? text[0] : text[static_cast<std::size_t>(i) + 1];
    kept = kept * 10 + (digit - '0');
  }
  if (text[kKeptDigits + 1] >= '5') ++kept;

  Digits digits;
  digits.exponent = power - (kKeptDigits - 1);
  if (kept == kCarryOut) {
    kept = 1;
    digits.exponent += kKeptDigits;
  }
  while (kept % 10 == 0) {
    kept /= 10;
    ++digits.exponent;
  }
  digits.text = std::to_string(kept);
  return digits;
}

std::string two_digit_exponent(int x) {
  std::string text = x < 0 ? "-" : "+";
  const int magnitude = std::abs(x);
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

std::string digits_text(const Digits& digits) {
  const int n = static_cast<int>(digits.text.size());
  const int e = digits.exponent;
  const int p = e + n;  // digits before the point
  if (e > kKeptDigits || e < -kKeptDigits || p > kKeptDigits) {
    std::string text(1, digits.text[0]);
    if (n > 1) {
      text += '.';
      text.append(digits.text, 1);
    }
    text += 'E';
    text += two_digit_exponent(p - 1);
    return text;
  }
  if (p <= 0) {
    std::string text(".");
    text.append(static_cast<std::size_t>(-p), '0');
    text += digits.text;
    return text;
  }
  if (p >= n) return digits.text + std::string(static_cast<std::size_t>(p - n), '0');
  return digits.text.substr(0, static_cast<std::size_t>(p)) + "." +
         digits.text.substr(static_cast<std::size_t>(p));
}

}  // namespace

std::string number_text(float value) {
  // Zero of either sign prints as a blank and the digit 0.
  if (value == 0.0F) return " 0 ";
  const std::string sign = value < 0.0F ? "-" : " ";
  // Stored numbers are always finite; should one not be, show it rather than misread it.
  if (!std::isfinite(value)) return sign + (std::isnan(value) ? "NaN" : "Inf") + " ";
  return sign + digits_text(rounded_digits(std::fabs(static_cast<double>(value)))) + " ";
}

}  // namespace sndconv
