#include "convert/silence_gate.h"

#include <algorithm>
#include <cmath>

namespace sndconv {

namespace {

constexpr float kSteps = 128.0F;  // steps of 8 bits in full scale
// Added and taken away, it rounds a float of magnitude below 2^22 to a whole number (in the
// default rounding, to the nearest), in a loop the compiler vectorises.
constexpr float kRounder = 0x1.8p23F;

}  // namespace

std::size_t SilenceGate::bridge_at(int rate) {
  return static_cast<std::size_t>(std::lround(kBridgeSeconds * std::max(rate, 0)));
}

void SilenceGate::bridge_back(std::size_t at) {
  std::size_t gap = 0;
  for (std::size_t n = at; n > 0; --n, ++gap) {
    const std::uint8_t earlier = flags_[n - 1];
    if ((earlier & kIsAnchor) != 0) {
      if ((earlier & kIsLow) != 0) {
        for (std::size_t k = n; k < at; ++k) flags_[k] |= kIsExact;
      }
      return;
    }
    if ((earlier & kIsLow) == 0 || gap == bridge_) return;
  }
}

void SilenceGate::decide(std::size_t at) {
  if ((flags_[at] & kIsOnGrid) == 0) {
    in_run_ = false;
    return;
  }
  const std::uint64_t number = first_held_ + at;
  if (!in_run_) run_start_ = number;
  in_run_ = true;
  const std::uint64_t length = number - run_start_ + 1;
  if (length < kShortestRun) return;
  // The run is long enough now: the whole of it at once, then each sample as it comes.
  const std::size_t from = length == kShortestRun ? at + 1 - kShortestRun : at;
  for (std::size_t n = from; n <= at; ++n) {
    flags_[n] |= kIsAnchor | kIsExact;
    if ((flags_[n] & kIsLow) != 0) bridge_back(n);
  }
}

void SilenceGate::release(std::size_t count, std::vector<float>& ready,
                          std::vector<std::uint8_t>& exact) {
  ready.insert(ready.end(), held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
  const std::size_t start = exact.size();
  exact.resize(start + count);
  for (std::size_t i = 0; i < count; ++i) exact[start + i] = (flags_[i] & kIsExact) != 0 ? 1 : 0;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
  flags_.erase(flags_.begin(), flags_.begin() + static_cast<std::ptrdiff_t>(count));
  first_held_ += count;
}

void SilenceGate::take(const float* samples, std::size_t count, std::vector<float>& ready,
                       std::vector<std::uint8_t>& exact) {
  // In parts, so that what is held stays small however much the resampler gives at once.
  constexpr std::size_t kPart = 8192;
  for (std::size_t at = 0; at < count; at += kPart) {
    take_part(samples + at, std::min(kPart, count - at), ready, exact);
  }
}

void SilenceGate::take_part(const float* samples, std::size_t count, std::vector<float>& ready,
                            std::vector<std::uint8_t>& exact) {
  const std::size_t start = held_.size();
  flags_.resize(start + count);
  std::uint8_t* const block_flags = flags_.data() + start;
  std::uint8_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    const float steps = sample * kSteps;
    const float off_code = steps - ((steps + kRounder) - kRounder);
    // Beyond full scale the bytes are clamped whatever the dither: no run is needed there.
    const float size = std::fabs(sample);
    const float from_code = std::fabs(off_code);
    const bool on_grid = (size <= 1.0F) & ((from_code <= kOnGrid * kSteps) | (size <= kQuiet));
    const bool low = size <= kLow;
    const auto flags = static_cast<std::uint8_t>((low ? kIsLow : 0) | (on_grid ? kIsOnGrid : 0));
    block_flags[i] = flags;
    any |= flags;
  }
  // The usual block of sound: none of it low or on the grid, nothing held before it.
  if (any == 0 && start == 0) {
    in_run_ = false;
    ready.insert(ready.end(), samples, samples + count);
    exact.insert(exact.end(), count, 0);
    flags_.clear();
    first_held_ += count;
    return;
  }
  held_.insert(held_.end(), samples, samples + count);
  std::size_t decided = held_.size() > reach_ ? held_.size() - reach_ : 0;
  for (std::size_t i = start; i < held_.size(); ++i) {
    if (flags_[i] == 0) {
      // Neither low nor on the grid: nothing reaches back past it.
      in_run_ = false;
      decided = std::max(decided, i + 1);
    } else {
      decide(i);
    }
  }
  release(decided, ready, exact);
}

void SilenceGate::finish(std::vector<float>& ready, std::vector<std::uint8_t>& exact) {
  release(held_.size(), ready, exact);
}

}  // namespace sndconv
