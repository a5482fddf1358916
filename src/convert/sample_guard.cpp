#include "convert/sample_guard.h"

#include <cmath>

namespace sndconv {

void SampleGuard::make_safe(float* samples, std::size_t count) {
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
