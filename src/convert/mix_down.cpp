#include "convert/mix_down.h"

#include <algorithm>

namespace sndconv {

MixDown::MixDown(int channels, const std::vector<bool>& low_frequency)
    : weights_(static_cast<std::size_t>(std::max(channels, 1)), 0.0) {
  const bool mapped = low_frequency.size() == weights_.size();
  const auto kept = static_cast<std::size_t>(
      mapped ? std::count(low_frequency.begin(), low_frequency.end(), false) : 0);
  // A file of effects channels only has nothing else to give: all of them count then.
  for (std::size_t channel = 0; channel < weights_.size(); ++channel) {
    if (!mapped || kept == 0) {
      weights_[channel] = 1.0 / static_cast<double>(weights_.size());
    } else if (!low_frequency[channel]) {
      weights_[channel] = 1.0 / static_cast<double>(kept);
    }
  }
}

void MixDown::mix(const float* frames, std::size_t count, std::vector<float>& mono) const {
  mono.resize(count);
  const std::size_t channels = weights_.size();
  if (channels == 1) {
    std::copy_n(frames, count, mono.begin());
    return;
  }
  for (std::size_t frame = 0; frame < count; ++frame) {
    double sum = 0;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      sum += weights_[channel] * frames[frame * channels + channel];
    }
    mono[frame] = static_cast<float>(sum);
  }
}

}  // namespace sndconv
