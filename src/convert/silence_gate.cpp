#include "convert/silence_gate.h"

#include <cmath>

namespace sndconv {

void SilenceGate::release(std::uint8_t flag, std::vector<float>& ready,
                          std::vector<std::uint8_t>& silent) {
  ready.insert(ready.end(), held_.begin(), held_.end());
  silent.insert(silent.end(), held_.size(), flag);
  held_.clear();
}

void SilenceGate::take(const float* samples, std::size_t count, std::vector<float>& ready,
                       std::vector<std::uint8_t>& silent) {
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    const bool quiet = std::fabs(sample) <= kQuietest;
    if (in_silence_ && quiet) {
      ready.push_back(sample);
      silent.push_back(1);
    } else if (quiet) {
      held_.push_back(sample);
      if (held_.size() >= kShortestSilence) {
        release(1, ready, silent);
        in_silence_ = true;
      }
    } else {
      release(0, ready, silent);
      in_silence_ = false;
      ready.push_back(sample);
      silent.push_back(0);
    }
  }
}

void SilenceGate::finish(std::vector<float>& ready, std::vector<std::uint8_t>& silent) {
  release(0, ready, silent);
}

}  // namespace sndconv
