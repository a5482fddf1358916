#include "platform/tone_timing.h"

#include <gtest/gtest.h>

namespace sndconv::platform {
namespace {

TEST(ToneTiming, DivisorIsTheTimerClockOverTheFrequencyRoundedDown) {
  const struct {
    int frequency;
    int divisor;
  } cases[] = {{37, 32248}, {5000, 238}, {32767, 36}, {1193180, 1}};
  for (const auto& c : cases) EXPECT_EQ(timer_divisor(c.frequency), c.divisor) << c.frequency;
}

TEST(ToneTiming, TicksBecomeTwentyTwoUnitsEachRoundedAndCapped) {
  const struct {
    double ticks;
    long units;
  } cases[] = {
      {0.02, 0},        // under half a unit: no tone at all
      {1.0 / 44, 0},    // exactly half a unit rounds to the even 0
      {0.07, 2},        // 1.54 units
      {1, 22},
      {25, 550},
      {2978.86, 65535},  // 65534.92 units
      {3000, 65535},     // 66000 units, capped
  };
  for (const auto& c : cases) EXPECT_EQ(tone_units(c.ticks), c.units) << c.ticks;
}

TEST(ToneTiming, EachUnitLastsWholeThirtySecondsOfATick) {
  // One and a half 32nds of a tick to a unit, the half dropped on an odd count: one unit
  // lasts as long as one 32nd (65536 / 1193180 / 32 s), two units three 32nds.
  const struct {
    long units;
    long long microseconds;
  } cases[] = {{1, 1716}, {2, 5149}, {22, 56642}, {550, 1416048}, {65535, 168727682}};
  for (const auto& c : cases) EXPECT_EQ(tone_length(c.units).count(), c.microseconds) << c.units;
}

}  // namespace
}  // namespace sndconv::platform
