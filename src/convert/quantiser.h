#pragma once
// Float samples (full scale ±1) to 8-bit unsigned bytes with TPDF dither: two uniform values
// of one step each, subtracted, are added before rounding, so the rounding error is noise
// that does not follow the signal. Samples beyond full scale are clamped and counted.
// Each sample's random draw is a hash of its number in the stream (one 32-bit draw gives both
// uniform values): the draws do not wait for each other, and the whole block is done in
// loops the compiler vectorises.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sndconv {

class Quantiser {
 public:
  // The same seed gives the same bytes for the same samples.
  explicit Quantiser(std::uint64_t seed = 0x9E3779B97F4A7C15ULL)
      : seed_(static_cast<std::uint32_t>(seed ^ (seed >> 32))) {}

  // The next sample quantised is the stream's sample `number` (from 0): a segment of a long
  // sound is quantised as it would be in one piece.
  void start_at(std::uint32_t number) { drawn_ = number; }

  // Appends one byte per sample to `bytes`.
  void quantise(const float* samples, std::size_t count, std::string& bytes);
  // The same, where a sample whose `silent` flag is set (one a sample) becomes the midpoint
  // with no dither: digital silence stays silent. The noise of the others is the same.
  void quantise(const float* samples, const std::uint8_t* silent, std::size_t count,
                std::string& bytes);

  // The samples that lay beyond full scale (±1), clamped.
  std::uint64_t clipped() const { return clipped_; }

 private:
  std::uint32_t seed_;
  std::uint32_t drawn_ = 0;  // the samples quantised so far (a .snd file holds fewer than 2³²)
  std::uint64_t clipped_ = 0;
};

}  // namespace sndconv
