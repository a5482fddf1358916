#pragma once
// The rates the vintage machine's sound program plays, in samples per second.

#include <array>

namespace sndconv {

inline constexpr std::array<int, 3> kPlayerRates{5500, 11000, 22000};

// The smallest player rate at or above `input_rate` compared in whole thousands (11025 Hz is
// 11000 Hz's), the highest above them all.
constexpr int default_rate_for(int input_rate) {
  const int thousands = input_rate / 1000 * 1000;
  for (const int rate : kPlayerRates) {
    if (thousands <= rate) return rate;
  }
  return kPlayerRates.back();
}

}  // namespace sndconv
