#pragma once
// The decoded samples made safe before anything sums them: a float file may hold values no
// sound has (NaN, infinities), and one of them in the resampler's filter would spread over
// every output sample it reaches. Each becomes silence, on its own sample only, and is
// counted. Finite samples keep their size, beyond full scale too: a float file louder than
// full scale keeps its shape for --norm or --gain to bring down, and what is still too loud
// at the end is clipped there. Only magnitudes no sound has (beyond kFarBeyondFullScale) go
// with the infinities: the filter's sums of them could overflow. Integer samples are never
// any of these, and are not looked at.

#include <cstddef>
#include <cstdint>

namespace sndconv {

class SampleGuard {
 public:
  // 2^20, +120 dBFS: far above any sound, far below where a float's sums overflow.
  static constexpr float kFarBeyondFullScale = 1048576.0F;

  // Makes the `count` samples from `samples` on safe, in place.
  void make_safe(float* samples, std::size_t count);
  // Whether the `count` samples from `samples` on are safe as they are (no NaN, nothing
  // beyond kFarBeyondFullScale): one pass without branches, which the compiler vectorises.
  static bool all_usual(const float* samples, std::size_t count);
  // Counts `count` samples all_usual() found safe as they are as looked at.
  void count_usual(std::size_t count) { looked_at_ += count; }

  // Counts `other`'s samples too (a part of the sound another thread made safe).
  void add(const SampleGuard& other) {
    not_numbers_ += other.not_numbers_;
    infinite_ += other.infinite_;
    looked_at_ += other.looked_at_;
  }

  std::uint64_t not_numbers() const { return not_numbers_; }  // NaN, made silence
  std::uint64_t infinite() const { return infinite_; }  // infinite or beyond +120 dBFS, silence
  std::uint64_t looked_at() const { return looked_at_; }  // every sample made safe

 private:
  std::uint64_t looked_at_ = 0;
  std::uint64_t not_numbers_ = 0;
  std::uint64_t infinite_ = 0;
};

}  // namespace sndconv
