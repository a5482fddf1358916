#include "convert/sample_levels.h"

#include <algorithm>
#include <bit>

namespace sndconv {

namespace {

constexpr std::uint32_t kMagnitude = 0x7FFFFFFF;
constexpr int kBinShift = 20;  // 23 bits of mantissa, the top three kept
constexpr std::size_t kBins = (std::size_t{kMagnitude} >> kBinShift) + 1;
// A factor of 4 is two octaves: 16 bins of 1/8 octave.
constexpr std::size_t kOverTheRestBins = 16;
// The share of samples under the rest's level, and the few that may lie far above it.
constexpr double kRestShare = 0.9999;
constexpr double kFewShare = 1e-5;
constexpr std::uint64_t kHandful = 8;

}  // namespace

float peak_of(const float* samples, std::size_t count) {
  std::uint32_t most = 0;
  for (std::size_t i = 0; i < count; ++i) {
    most = std::max(most, std::bit_cast<std::uint32_t>(samples[i]) & kMagnitude);
  }
  return std::bit_cast<float>(most);
}

int steps_from_midpoint(const unsigned char* samples, std::size_t count) {
  unsigned char lowest = 128;
  unsigned char highest = 128;
  for (std::size_t i = 0; i < count; ++i) {
    lowest = std::min(lowest, samples[i]);
    highest = std::max(highest, samples[i]);
  }
  return std::max(highest - 128, 128 - lowest);
}

void LevelSpread::count(const float* samples, std::size_t count) {
  if (bins_.empty()) bins_.assign(kBins, 0);
  for (std::size_t i = 0; i < count; ++i) {
    ++bins_[(std::bit_cast<std::uint32_t>(samples[i]) & kMagnitude) >> kBinShift];
  }
  total_ += count;
  peak_ = std::max(peak_, peak_of(samples, count));
}

void LevelSpread::add(const LevelSpread& other) {
  if (other.bins_.empty()) return;
  if (bins_.empty()) bins_.assign(kBins, 0);
  for (std::size_t bin = 0; bin < kBins; ++bin) bins_[bin] += other.bins_[bin];
  total_ += other.total_;
  peak_ = std::max(peak_, other.peak_);
}

std::optional<LonePeak> LevelSpread::lone_peak() const {
  if (total_ == 0) return std::nullopt;
  // The bin that holds the 99.99th percentile.
  const auto under = static_cast<std::uint64_t>(kRestShare * static_cast<double>(total_));
  std::uint64_t counted = 0;
  std::size_t rest_bin = 0;
  while (rest_bin < kBins && counted + bins_[rest_bin] <= under) counted += bins_[rest_bin++];
  // Silence has no level for a peak to stand above.
  if (rest_bin == 0 || rest_bin + 1 + kOverTheRestBins >= kBins) return std::nullopt;
  // Above four times the top of that bin.
  std::uint64_t few = 0;
  for (std::size_t bin = rest_bin + 1 + kOverTheRestBins; bin < kBins; ++bin) few += bins_[bin];
  const auto most_few = std::max(kHandful, static_cast<std::uint64_t>(kFewShare *
                                                                      static_cast<double>(total_)));
  if (few == 0 || few > most_few) return std::nullopt;
  const auto rest = std::bit_cast<float>(static_cast<std::uint32_t>((rest_bin + 1) << kBinShift));
  return LonePeak{few, peak_, rest};
}

}  // namespace sndconv
