#pragma once
// Frames of any number of channels to one: the mean of the channels that carry the sound. The
// low-frequency effects channel, where a file's channel map names one, is left out: it holds
// only the rumble under the others, which the player's speaker cannot give, and its level
// would only take from theirs. Without a map, every channel counts.

#include <cstddef>
#include <vector>

namespace sndconv {

class MixDown {
 public:
  // `low_frequency`: per channel, whether it is the effects channel (empty: no map).
  MixDown(int channels, const std::vector<bool>& low_frequency);

  // The `count` interleaved frames of `frames` as `count` samples in `mono`.
  void mix(const float* frames, std::size_t count, std::vector<float>& mono) const;

 private:
  // One a channel; they sum to 1. In float: the sum's error lies far below an 8-bit step, and
  // float loops are the ones the compiler vectorises.
  std::vector<float> weights_;
};

}  // namespace sndconv
