#pragma once
// Where the sound is digital silence, the output is silence too: 8-bit dither over a pause is
// a hiss half a step high, which the player's speaker makes heard between words. A sample is
// silent where the resampled level stays far below a step (1/1024 of one) for longer than a
// zero crossing or the tail of the resampler's filter can make it: a pause of exact zeros in
// the input, longer than the filter. The level there is so far below a step that leaving out
// the dither moves no byte by more than the dither itself would: the sound goes and comes back
// with no click.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sndconv {

class SilenceGate {
 public:
  // The output samples of a quiet run before it counts as silence.
  static constexpr std::size_t kShortestSilence = 64;
  // The most a silent sample's level lies from zero, full scale ±1.
  static constexpr float kQuietest = 1.0F / (128.0F * 1024.0F);

  // Takes `count` samples; appends to `ready` those decided, and to `silent` one flag each (1:
  // silence). A quiet run is held back until it is long enough or ends.
  void take(const float* samples, std::size_t count, std::vector<float>& ready,
            std::vector<std::uint8_t>& silent);
  // The end of the samples: what is held back is given, as sound (too short for a pause).
  void finish(std::vector<float>& ready, std::vector<std::uint8_t>& silent);

 private:
  void release(std::uint8_t flag, std::vector<float>& ready, std::vector<std::uint8_t>& silent);

  std::vector<float> held_;  // a quiet run not yet long enough
  bool in_silence_ = false;
};

}  // namespace sndconv
