#include "convert/mix_down.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sndconv {

namespace {

// A channel's weight before the weights are scaled to sum to 1.
double weight_of(codec::ChannelPlace place) {
  switch (place) {
    case codec::ChannelPlace::Centre:
      return std::sqrt(2.0);
    case codec::ChannelPlace::Surround:
      return std::sqrt(0.5);
    case codec::ChannelPlace::LowFrequency:
      return 0;
    case codec::ChannelPlace::Front:
      break;
  }
  return 1;
}

}  // namespace

MixDown::MixDown(int channels, const std::vector<codec::ChannelPlace>& places)
    : weights_(static_cast<std::size_t>(std::max(channels, 1)), 0.0F) {
  std::vector<double> weights(weights_.size(), 1.0);
  if (places.size() == weights.size()) {
    std::transform(places.begin(), places.end(), weights.begin(), weight_of);
  }
  double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  // A file of effects channels only has nothing else to give: all of them count then.
  if (sum == 0) {
    std::fill(weights.begin(), weights.end(), 1.0);
    sum = static_cast<double>(weights.size());
  }
  for (std::size_t channel = 0; channel < weights.size(); ++channel) {
    weights_[channel] = static_cast<float>(weights[channel] / sum);
  }
  // Each rounded to float, they may sum to a hair over 1, as the mix adds them.
  const auto float_sum = [&] {
    float total = 0;
    for (const float weight : weights_) total += weight;
    return total;
  };
  while (float_sum() > 1.0F) {
    for (float& weight : weights_) weight = std::nextafter(weight, 0.0F);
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
