#include "convert/sample_guard.h"

#include <cmath>

namespace sndconv {

bool SampleGuard::all_usual(const float* samples, std::size_t count) {
  unsigned unusual = 0;
  for (std::size_t i = 0; i < count; ++i) {
    unusual |= static_cast<unsigned>(!((samples[i] >= -kFarBeyondFullScale) &
                                       (samples[i] <= kFarBeyondFullScale)));
  }
  return unusual == 0;
}

void SampleGuard::make_safe(float* samples, std::size_t count) {
  // Nearly every block holds only usual values: a pass that finds that, and only another
  // block is gone through sample by sample.
  looked_at_ += count;
  if (all_usual(samples, count)) return;
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    // The usual case, and no NaN.
    if (sample >= -kFarBeyondFullScale && sample <= kFarBeyondFullScale) continue;
    if (std::isnan(sample)) {
      ++not_numbers_;
    } else {
      ++infinite_;
    }
    samples[i] = 0.0F;
  }
}

}  // namespace sndconv
