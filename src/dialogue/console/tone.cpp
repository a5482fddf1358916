/*
 * Checks a tone's arguments, sleeps until the previous tone's end, then starts the speaker and
 * leaves the new end in tone_end_ for the next call.
 */
#include "dialogue/console/tone.h"

#include <cmath>
#include <thread>

#include "dialogue/device_failure/device_failure.h"
#include "platform/tone_timing.h"

namespace sndconv {

void Tone::sound(int frequency, float duration) {
  const double ticks = duration;
  if (ticks < 0) raise_failure(ErrorCode::IllegalFunctionCall);
  if (ticks == 0) {
    silence();
    return;
  }
  if (std::nearbyint(ticks) > 65535.0) raise_failure(ErrorCode::IllegalFunctionCall);
  const long units = platform::tone_units(ticks);
  if (units == 0) return;
  // A tone still sounding is waited for.
  std::this_thread::sleep_until(tone_end_);
  // Tested after the wait, so a bad frequency fails only once the earlier tone has run out.
  if (frequency < 0 || (frequency >= 1 && frequency <= 36)) {
    raise_failure(ErrorCode::IllegalFunctionCall);
  }
  const std::chrono::microseconds length = platform::tone_length(units);
  tone_end_ = std::chrono::steady_clock::now() + length;
  // A rest skips the speaker but has already set tone_end_, so the next tone waits it out.
  if (frequency != 0 && speaker_ != nullptr) {
    speaker_->start(platform::timer_divisor(frequency), length);
  }
}

void Tone::silence() {
  tone_end_ = {};
  if (speaker_ != nullptr) speaker_->stop();
}

}  // namespace sndconv
