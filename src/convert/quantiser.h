#pragma once
// Float samples (full scale ±1) to 8-bit unsigned bytes with TPDF dither: two uniform values
// of one step each, subtracted, are added before rounding, so the rounding error is noise
// that does not follow the signal. Samples beyond full scale are clamped and counted.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sndconv {

class Quantiser {
 public:
  // The same seed gives the same bytes for the same samples.
  explicit Quantiser(std::uint64_t seed = 0x9E3779B97F4A7C15ULL) : state_(seed | 1U) {}

  // Appends one byte per sample to `bytes`.
  void quantise(const float* samples, std::size_t count, std::string& bytes);
  // The same, where a sample whose `silent` flag is set (one a sample) becomes the midpoint
  // with no dither: digital silence stays silent. The noise of the others is the same.
  void quantise(const float* samples, const std::uint8_t* silent, std::size_t count,
                std::string& bytes);

  // The samples that lay beyond full scale (±1), clamped.
  std::uint64_t clipped() const { return clipped_; }

 private:
  double uniform();  // in [0, 1)

  std::uint64_t state_;
  std::uint64_t clipped_ = 0;
};

}  // namespace sndconv
