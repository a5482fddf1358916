#pragma once
// Float samples (full scale ±1) to 8-bit unsigned bytes with TPDF dither: two uniform values
// of one step each, subtracted, are added before rounding, so the rounding error is noise
// that does not follow the signal. What the bytes cannot hold, with its dither, is clamped to
// the lowest or highest and counted.
// Each sample's random draw is a hash of its number in the stream: the draws do not wait for
// each other, the whole block is done in loops the compiler vectorises, and a sample's byte
// is the same however the stream is cut into blocks or shared among workers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sndconv {

class Quantiser {
 public:
  static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ULL;
  // The dither's largest magnitude, in steps: just under one.
  static constexpr double kDitherReach = 65535.0 / 65536.0;
  // The highest level the dither never takes beyond the top code (+127 steps, rounded from
  // below +127.5): a peak here uses the whole range and clips nothing. -0.10 dBFS.
  static constexpr double kHighestUnclipped = (127.5 - kDitherReach) / 128.0;

  // The same seed gives the same bytes for the same samples. `first` is the number of the
  // first sample given, for a part of a stream quantised apart from the rest.
  explicit Quantiser(std::uint64_t seed = kSeed, std::uint64_t first = 0)
      : seed_(seed), next_(first) {}

  // Appends one byte per sample to `bytes`.
  void quantise(const float* samples, std::size_t count, std::string& bytes);
  // The same, where a sample whose `exact` flag is set (one a sample) is rounded with no
  // dither: digital silence stays silent, and a sample on the 8-bit grid stays as it is. The
  // noise of the others is the same.
  void quantise(const float* samples, const std::uint8_t* exact, std::size_t count,
                std::string& bytes);

  // The samples the bytes could not hold, clamped.
  std::uint64_t clipped() const { return clipped_; }

  // The dither of sample `number` of a stream of `seed`, in steps: on (-1, 1), triangular.
  static float dither_of(std::uint64_t seed, std::uint64_t number);

 private:
  std::uint64_t seed_;
  std::uint64_t next_;  // the number of the next sample
  std::uint64_t clipped_ = 0;
};

}  // namespace sndconv
