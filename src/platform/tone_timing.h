#pragma once
// The timing of a tone on the speaker's timer: the divisor that gives a pitch, and how long a
// duration in clock ticks sounds. One clock tick is 65536 periods of the 1193180 Hz timer.

#include <chrono>

namespace sndconv::platform {

// The longest duration in the speaker's units, each 1.5 thirty-seconds of a clock tick.
inline constexpr long kMaxToneUnits = 65535;

// The divisor that sounds `frequency` Hz (frequency > 0). The timer divides its clock by a
// whole number, so the pitch is a little off.
int timer_divisor(int frequency);

// A duration in clock ticks (not negative) in the speaker's units: 22 to a tick, rounded to
// the nearest, no more than kMaxToneUnits.
long tone_units(double ticks);

// How long `units` of the speaker's units sound: the timer counts whole 32nds of a tick.
std::chrono::microseconds tone_length(long units);

}  // namespace sndconv::platform
