#pragma once
// The decoded samples made safe before anything sums them: a float file may hold values no
// sound has (NaN, infinities, magnitudes far beyond full scale), and one of them in the
// resampler's filter would spread over every output sample it reaches. A NaN becomes silence
// and anything beyond full scale becomes full scale, on its own sample only; each is counted.

#include <cstddef>
#include <cstdint>

namespace sndconv {

class SampleGuard {
 public:
  // Makes the `count` samples from `samples` on safe, in place.
  void make_safe(float* samples, std::size_t count);

  std::uint64_t not_numbers() const { return not_numbers_; }  // made silence
  std::uint64_t clamped() const { return clamped_; }          // beyond ±1 (infinities too)

 private:
  std::uint64_t not_numbers_ = 0;
  std::uint64_t clamped_ = 0;
};

}  // namespace sndconv
