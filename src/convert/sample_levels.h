#pragma once
// The levels of float samples, for the reports: the peak, and how the magnitudes spread, to
// tell a peak that a few samples far above the rest set (a stray value in a float file) from
// the sound's own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sndconv {

// The largest magnitude of `count` samples, none of them NaN: compared by their bits, which
// for magnitudes are in the order of the values, in a loop the compiler vectorises.
float peak_of(const float* samples, std::size_t count);

// The farthest of `count` 8-bit unsigned samples from the midpoint (128), in steps: 0 to
// 128. By their lowest and highest, in a loop the compiler vectorises.
int steps_from_midpoint(const unsigned char* samples, std::size_t count);

// A peak set by a few samples far above the rest.
struct LonePeak {
  std::uint64_t samples = 0;  // the samples more than kOverTheRest above the rest
  double peak = 0;            // the largest magnitude of them
  double rest = 0;            // the rest's level: the magnitude 99.99% of samples lie under
};

class LevelSpread {
 public:
  // How far above the rest the few must lie, as a factor (12 dB).
  static constexpr double kOverTheRest = 4;

  void count(const float* samples, std::size_t count);
  // Counts `other`'s samples too (a part of the sound another thread counted).
  void add(const LevelSpread& other);

  // The lone peak, if fewer than 1 in 10^5 of the samples (or a handful, in a short sound)
  // lie more than 12 dB above the 99.99th percentile of their magnitudes, which is above
  // silence.
  std::optional<LonePeak> lone_peak() const;

 private:
  // Samples counted by their magnitude's bins of 1/8 octave (0.75 dB): a float's exponent
  // and the top three bits of its mantissa. Empty until samples are counted.
  std::vector<std::uint64_t> bins_;
  std::uint64_t total_ = 0;
  float peak_ = 0;
};

}  // namespace sndconv
