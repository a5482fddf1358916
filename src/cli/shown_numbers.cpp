/*
 * Builds the text for counts and durations; counted gets its digits from with_thousands.
 */
#include "cli/shown_numbers.h"

#include <cstdio>

namespace sndconv::cli {

std::string with_thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right, so no comma shifts a later place: 1234567 gets one at 4, then at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return with_thousands(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace sndconv::cli
