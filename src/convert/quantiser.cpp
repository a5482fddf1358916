#include "convert/quantiser.h"

#include <cmath>

namespace sndconv {

namespace {

constexpr double kScale = 128.0;   // one step of 8 bits is 1/128 of full scale
constexpr double kMidpoint = 128.0;
constexpr double kLowest = 0.0;
constexpr double kHighest = 255.0;

}  // namespace

// xorshift64*: fast, and good enough for noise one step high.
double Quantiser::uniform() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const std::uint64_t value = state_ * 0x2545F4914F6CDD1DULL;
  return static_cast<double>(value >> 11) * 0x1.0p-53;
}

void Quantiser::quantise(const float* samples, std::size_t count, std::string& bytes) {
  quantise(samples, nullptr, count, bytes);
}

void Quantiser::quantise(const float* samples, const std::uint8_t* silent, std::size_t count,
                         std::string& bytes) {
  const std::size_t start = bytes.size();
  bytes.resize(start + count);
  for (std::size_t i = 0; i < count; ++i) {
    // Full scale itself is no clipping: +1.0 lands on the top step, as a peak normalised to
    // 0 dBFS should.
    if (!(samples[i] >= -1.0F && samples[i] <= 1.0F)) ++clipped_;  // NaN counts too
    const double level = static_cast<double>(samples[i]) * kScale + kMidpoint;
    // Two draws in a fixed order, so that every compiler gives the same bytes.
    const double first = uniform();
    const double dither = first - uniform();
    if (silent != nullptr && silent[i] != 0) {
      bytes[start + i] = static_cast<char>(static_cast<unsigned char>(kMidpoint));
      continue;
    }
    const double dithered = level + dither;
    double rounded = std::floor(dithered + 0.5);
    if (!(rounded >= kLowest)) rounded = kLowest;
    if (rounded > kHighest) rounded = kHighest;
    bytes[start + i] = static_cast<char>(static_cast<unsigned char>(rounded));
  }
}

}  // namespace sndconv
