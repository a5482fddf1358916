#include "dialogue/console/answer_parse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace sndconv {

namespace {

constexpr char kQuote = '"';
constexpr std::string_view kOverflow = "Overflow";
constexpr std::string_view kTypeMismatch = "Type mismatch";

// Blanks that may stand around an answer.
bool is_answer_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Blanks skipped inside a decimal number; a carriage return counts there as well.
bool is_number_blank(char c) { return is_answer_blank(c) || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_answer_blanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && is_answer_blank(line[pos])) ++pos;
  return pos;
}

// Only blanks may follow an answer up to the end of the line.
bool rest_is_blank(std::string_view line, std::size_t pos) {
  return skip_answer_blanks(line, pos) == line.size();
}

NumberAnswer accepted(float value) { return {AnswerOutcome::Accepted, value, {}}; }
NumberAnswer refused() { return {AnswerOutcome::Refused, 0.0F, {}}; }
NumberAnswer failed(std::string_view text) {
  return {AnswerOutcome::Failed, 0.0F, std::string(text)};
}

// A number read from the line: its value, whether it may carry a "%" or "&" type mark, and
// where the line goes on after it.
struct ScannedNumber {
  float value = 0.0F;
  bool fits_int16 = false;
  bool fits_int32 = false;
  std::size_t end = 0;
};

// The value of a digit in the given radix, or nothing.
std::optional<unsigned> digit_value(char c, unsigned radix) {
  unsigned value = 0;
  if (is_digit(c)) {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A') + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a') + 10;
  } else {
    return std::nullopt;
  }
  if (value >= radix) return std::nullopt;
  return value;
}

// "&H1F", "&O17" or "&17", `pos` standing after the "&". Digits are gathered as an unsigned
// 32-bit value; one that needs more bits is an overflow.
std::optional<ScannedNumber> scan_radix(std::string_view line, std::size_t pos) {
  unsigned radix = 8;
  if (pos < line.size()) {
    const char c = line[pos];
    if (c == 'H' || c == 'h') {
      radix = 16;
      ++pos;
    } else if (c == 'O' || c == 'o') {
      ++pos;
    }
  }
  std::uint64_t gathered = 0;
  for (; pos < line.size(); ++pos) {
    const std::optional<unsigned> digit = digit_value(line[pos], radix);
    if (!digit) break;
    gathered = gathered * radix + *digit;
    if (gathered > UINT32_MAX) return std::nullopt;
  }
  // Below 65536 the digits are a 16-bit integer (&HFFFF is -1), otherwise a 32-bit one.
  const auto bits = static_cast<std::uint32_t>(gathered);
  const std::int32_t value = bits < 65536U ? static_cast<std::int16_t>(bits)
                                           : static_cast<std::int32_t>(bits);
  ScannedNumber number;
  number.value = static_cast<float>(value);
  number.fits_int16 = value >= INT16_MIN && value <= INT16_MAX;
  number.fits_int32 = true;
  number.end = pos;
  return number;
}

// Walks a decimal number, skipping blanks wherever they stand.
class DecimalScanner {
 public:
  DecimalScanner(std::string_view line, std::size_t pos) : line_(line), pos_(pos) {}

  // The next character that is not a blank, or '\0' at the end of the line. Blanks before it
  // are taken into the number.
  char peek() {
    while (pos_ < line_.size() && is_number_blank(line_[pos_])) ++pos_;
    return pos_ < line_.size() ? line_[pos_] : '\0';
  }
  void take() { ++pos_; }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view line_;
  std::size_t pos_;
};

constexpr std::size_t kSignificantDigits = 18;
constexpr int kExponentLimit = 32767;

// A decimal number's parts as they are read.
struct DecimalParts {
  bool negative = false;
  std::string significant;  // at most 18 digits, no leading zeros
  long long scale = 0;      // the power of ten `significant` is scaled by
  bool point = false;
  bool exponent_marker = false;
  long long exponent = 0;
};

bool is_exponent_marker(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// A "+" or "-" in front; true for "-".
bool take_sign(DecimalScanner& scan) {
  const char c = scan.peek();
  if (c != '+' && c != '-') return false;
  scan.take();
  return c == '-';
}

void add_digit(DecimalParts& parts, char digit) {
  if (parts.significant.empty() && digit == '0') {
    if (parts.point) --parts.scale;  // leading zeros only place the point
  } else if (parts.significant.size() < kSignificantDigits) {
    parts.significant += digit;
    if (parts.point) --parts.scale;
  } else if (!parts.point) {
    ++parts.scale;  // past the 18th digit, before the point: the magnitude still grows
  }
}

// The digits and the point. False when a second point ended the number, which then takes
// no exponent.
bool scan_digits(DecimalScanner& scan, DecimalParts& parts) {
  bool any_digit = false;
  for (;;) {
    const char c = scan.peek();
    if (is_digit(c)) {
      scan.take();
      any_digit = true;
      add_digit(parts, c);
    } else if (c == '.' && !parts.point) {
      scan.take();
      parts.point = true;
    } else if (c == '.') {
      // A second point before any digit belongs to the number and ends it (".." is 0); after
      // a digit it ends the number in front of it.
      if (!any_digit) scan.take();
      return false;
    } else {
      return true;
    }
  }
}

// The exponent after its marker: a sign, then digits, held at the limit.
long long scan_exponent(DecimalScanner& scan) {
  const bool negative = take_sign(scan);
  long long exponent = 0;
  while (is_digit(scan.peek())) {
    exponent = std::min<long long>(exponent * 10 + (scan.peek() - '0'), kExponentLimit);
    scan.take();
  }
  return negative ? -exponent : exponent;
}

// The parts' value, or nothing on an overflow.
std::optional<ScannedNumber> decimal_value(const DecimalParts& parts, std::size_t end) {
  const bool whole = !parts.point && !parts.exponent_marker;
  ScannedNumber number;
  number.end = end;
  if (parts.significant.empty()) {  // no digits, or only zeros: a positive zero
    number.fits_int16 = number.fits_int32 = whole;
    return number;
  }

  // The digits are read with a 64-bit significand, then rounded to double, then to single.
  const std::string digits = (parts.negative ? "-" : "") + parts.significant + "e" +
                             std::to_string(parts.scale + parts.exponent);
  const long double wide = std::strtold(digits.c_str(), nullptr);
  if (std::fabs(wide) > DBL_MAX) return std::nullopt;
  const auto narrow = static_cast<double>(wide);
  // Above this a magnitude rounds to infinity in single precision (half a unit above FLT_MAX).
  const double single_limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(narrow) >= single_limit) return std::nullopt;
  const float largest = narrow < 0 ? -FLT_MAX : FLT_MAX;
  number.value = std::fabs(narrow) > FLT_MAX ? largest : static_cast<float>(narrow);

  number.fits_int16 = whole && wide >= INT16_MIN && wide <= INT16_MAX;
  number.fits_int32 = whole && wide >= INT32_MIN && wide <= INT32_MAX;
  return number;
}

// The decimal form, `pos` standing on its first character. Returns nothing on an overflow.
std::optional<ScannedNumber> scan_decimal(std::string_view line, std::size_t pos) {
  DecimalScanner scan(line, pos);
  DecimalParts parts;
  parts.negative = take_sign(scan);
  if (scan_digits(scan, parts) && is_exponent_marker(scan.peek())) {
    scan.take();
    parts.exponent_marker = true;
    parts.exponent = scan_exponent(scan);
  }
  return decimal_value(parts, scan.pos());
}

}  // namespace

TextAnswer convert_text_answer(std::string_view line) {
  std::size_t pos = skip_answer_blanks(line, 0);
  TextAnswer answer;
  if (pos < line.size() && line[pos] == kQuote) {
    ++pos;
    const std::size_t close = std::min(line.find(kQuote, pos), line.size());
    answer.text = std::string(line.substr(pos, close - pos));
    pos = close < line.size() ? close + 1 : close;
  } else {
    const std::size_t comma = std::min(line.find(',', pos), line.size());
    std::string_view text = line.substr(pos, comma - pos);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    answer.text = std::string(text);
    pos = comma;
  }
  answer.outcome = rest_is_blank(line, pos) ? AnswerOutcome::Accepted : AnswerOutcome::Refused;
  if (answer.outcome != AnswerOutcome::Accepted) answer.text.clear();
  return answer;
}

NumberAnswer convert_number_answer(std::string_view line) {
  const std::size_t start = skip_answer_blanks(line, 0);
  const bool radix = start < line.size() && line[start] == '&';
  const std::optional<ScannedNumber> number =
      radix ? scan_radix(line, start + 1) : scan_decimal(line, start);
  if (!number) return failed(kOverflow);

  // A type mark: in the radix form directly after the digits, in the decimal form also after
  // blanks.
  std::size_t pos = number->end;
  if (!radix) {
    while (pos < line.size() && is_number_blank(line[pos])) ++pos;
  }
  if (pos < line.size()) {
    const char mark = line[pos];
    if (mark == '!' || mark == '#') {
      ++pos;
    } else if (mark == '%' || mark == '&') {
      const bool fits = mark == '%' ? number->fits_int16 : number->fits_int32;
      if (!fits) return failed(kTypeMismatch);
      ++pos;
    }
  }
  if (!rest_is_blank(line, pos)) return refused();
  return accepted(number->value);
}

}  // namespace sndconv
