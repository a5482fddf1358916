#pragma once
// Frames of any number of channels to one, each channel weighted by its place in the room as
// ITU-R BS.775's down-mix weighs it: the centre and the surrounds 3 dB under the front left
// and right in each of the two channels of a stereo mix, so that in their sum, the mono mix,
// a centre counts √2 times a front channel (a sound in the centre is as loud as a phantom
// centre, L = R, is in the room) and a surround 1/√2 of it. The low-frequency effects
// channel is left out: it holds only the rumble under the others, which the player's speaker
// cannot give, and its level would only take from theirs. The weights sum to 1, so no mix of
// samples within full scale goes beyond it. Without a map every channel counts alike (stereo:
// the mean of left and right).

#include <cstddef>
#include <vector>

#include "codec/channel_layouts.h"

namespace sndconv {

class MixDown {
 public:
  // `places`: per channel, where it sounds (empty: no map).
  MixDown(int channels, const std::vector<codec::ChannelPlace>& places);

  // The `count` interleaved frames of `frames` as `count` samples in `mono`.
  void mix(const float* frames, std::size_t count, std::vector<float>& mono) const;

  // One a channel, summing to 1.
  const std::vector<float>& weights() const { return weights_; }

 private:
  // In float: the sum's error lies far below an 8-bit step, and float loops are the ones the
  // compiler vectorises.
  std::vector<float> weights_;
};

}  // namespace sndconv
