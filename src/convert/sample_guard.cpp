#include "convert/sample_guard.h"

#include <cmath>

namespace sndconv {

void SampleGuard::make_safe(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    if (sample >= -1.0F && sample <= 1.0F) continue;  // the usual case, and no NaN
    if (std::isnan(sample)) {
      samples[i] = 0.0F;
      ++not_numbers_;
    } else {
      samples[i] = sample > 0 ? 1.0F : -1.0F;
      ++clamped_;
    }
  }
}

}  // namespace sndconv
