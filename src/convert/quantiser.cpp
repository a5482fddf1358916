#include "convert/quantiser.h"

#include <cstdint>

namespace sndconv {

namespace {

constexpr float kScale = 128.0F;  // one step of 8 bits is 1/128 of full scale
// The midpoint, and the half step that makes truncation round to the nearest.
constexpr float kMidpointAndHalf = 128.5F;
constexpr float kHighest = 255.0F;
// Each uniform value has 16 bits: their difference is exact in a float.
constexpr float kUniformStep = 0x1.0p-16F;

// murmur3's finalizer: every bit of the sample's number reaches every bit of the draw, so
// the draws of successive samples are as good as independent.
constexpr std::uint32_t draw_for(std::uint32_t number) {
  number ^= number >> 16;
  number *= 0x85EBCA6BU;
  number ^= number >> 13;
  number *= 0xC2B2AE35U;
  number ^= number >> 16;
  return number;
}

}  // namespace

void Quantiser::quantise(const float* samples, std::size_t count, std::string& bytes) {
  quantise(samples, nullptr, count, bytes);
}

void Quantiser::quantise(const float* samples, const std::uint8_t* silent, std::size_t count,
                         std::string& bytes) {
  const std::size_t start = bytes.size();
  bytes.resize(start + count);
  auto* out = reinterpret_cast<unsigned char*>(bytes.data() + start);
  const std::uint32_t first = seed_ + drawn_;
  std::uint32_t clipped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = samples[i];
    // Full scale itself is no clipping: +1.0 lands on the top step, as a peak normalised to
    // 0 dBFS should. A NaN counts too.
    clipped += static_cast<std::uint32_t>(!((sample >= -1.0F) & (sample <= 1.0F)));
    // Two uniform values on [0, 1) from the draw's two halves: their difference has the
    // triangular shape on (-1, 1).
    const std::uint32_t bits = draw_for(first + static_cast<std::uint32_t>(i));
    const auto high = static_cast<std::int32_t>(bits >> 16);
    const auto low = static_cast<std::int32_t>(bits & 0xFFFFU);
    const float dither = static_cast<float>(high - low) * kUniformStep;
    float level = sample * kScale + kMidpointAndHalf + dither;
    // Clamped to the bytes' range before truncation (a NaN goes to 0): the level is then
    // never negative, and truncation is the rounding down that is wanted.
    level = level > 0.0F ? level : 0.0F;
    level = level < kHighest ? level : kHighest;
    out[i] = static_cast<unsigned char>(static_cast<std::int32_t>(level));
  }
  // Digital silence stays silent: the midpoint with no dither. The draws went on all the
  // same, so the noise of the other samples does not depend on where silence was.
  if (silent != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      if (silent[i] != 0) out[i] = static_cast<unsigned char>(kMidpointAndHalf);
    }
  }
  drawn_ += static_cast<std::uint32_t>(count);
  clipped_ += clipped;
}

}  // namespace sndconv
