/*
 * Mixes interleaved frames down to one channel by a weighted sum. The constructor fixes one weight
 * per channel, and mix applies them to each block without changing any state. The weights add up
 * to 1 apart from rounding, so the mix is an average of the channels that count.
 */
#include "convert/mix_down.h"

#include <algorithm>

namespace sndconv {

MixDown::MixDown(int channels, const std::vector<bool>& low_frequency)
    : weights_(static_cast<std::size_t>(std::max(channels, 1)), 0.0F) {
  // A flag list of another length can't be matched to channels, so it is ignored and all channels
  // weigh the same.
  const bool mapped = low_frequency.size() == weights_.size();
  const auto kept = static_cast<std::size_t>(
      mapped ? std::count(low_frequency.begin(), low_frequency.end(), false) : 0);
  // A file of effects channels only has nothing else to give: all of them count then.
  for (std::size_t channel = 0; channel < weights_.size(); ++channel) {
    if (!mapped || kept == 0) {
      weights_[channel] = 1.0F / static_cast<float>(weights_.size());
    } else if (!low_frequency[channel]) {
      // Six channels with one flagged: five get 1/5 each, and the flagged one keeps its initial 0.
      weights_[channel] = 1.0F / static_cast<float>(kept);
    }
  }
}

void MixDown::mix(const float* frames, std::size_t count, std::vector<float>& mono) const {
  mono.resize(count);
  float* out = mono.data();
  const std::size_t channels = weights_.size();
  // A single channel has weight 1 in either case, so a plain copy gives the same result.
  if (channels == 1) {
    std::copy_n(frames, count, out);
    return;
  }
  if (channels == 2) {
    const float left = weights_[0];
    const float right = weights_[1];
    for (std::size_t frame = 0; frame < count; ++frame) {
      out[frame] = frames[2 * frame] * left + frames[2 * frame + 1] * right;
    }
    return;
  }
  const float* weights = weights_.data();
  for (std::size_t frame = 0; frame < count; ++frame) {
    float sum = 0;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      sum += weights[channel] * frames[frame * channels + channel];
    }
    out[frame] = sum;
  }
}

}  // namespace sndconv
