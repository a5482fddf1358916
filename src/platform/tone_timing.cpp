/*
 * Converts a frequency to a timer divisor, a duration in ticks to capped units, and those units to
 * microseconds of sound.
 */
#include "platform/tone_timing.h"

#include <algorithm>
#include <cmath>

namespace sndconv::platform {

namespace {

constexpr double kTimerHz = 1193180.0;
constexpr double kTickSeconds = 65536.0 / kTimerHz;
constexpr double kUnitsPerTick = 22.0;

}  // namespace

int timer_divisor(int frequency) { return static_cast<int>(kTimerHz / frequency); }

long tone_units(double ticks) {
  return static_cast<long>(
      std::min(static_cast<double>(kMaxToneUnits), std::nearbyint(ticks * kUnitsPerTick)));
}

std::chrono::microseconds tone_length(long units) {
  // Halving drops the odd half: 3 units make 4 periods, and one tick's 22 units make 33.
  const long periods = units + units / 2;  // each a 32nd of a clock tick
  return std::chrono::microseconds(
      std::llround(static_cast<double>(periods) * kTickSeconds / 32.0 * 1e6));
}

}  // namespace sndconv::platform
