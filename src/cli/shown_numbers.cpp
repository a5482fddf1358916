/*
 * Turns counts and lengths of time into text for people, with commas grouping both plain counts
 * and the hours of a long duration.
 */
#include "cli/shown_numbers.h"

#include <cstdio>

namespace sndconv::cli {

std::string with_thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an insertion never shifts a position still to come: 1234567 gets its
  // comma at 4, then at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

std::string duration_text(double seconds) {
  if (seconds < 60) return seconds_text(seconds) + " s";
  // The fraction is dropped, not rounded: 3599.9 gives 59 min 59 s.
  const auto whole = static_cast<std::uint64_t>(seconds);
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  const std::uint64_t minutes = whole / 60;
  return with_thousands(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return with_thousands(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace sndconv::cli
