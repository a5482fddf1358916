#include "convert/quantiser.h"

#include <cstdint>

namespace sndconv {

namespace {

constexpr float kScale = 128.0F;  // one step of 8 bits is 1/128 of full scale
// The midpoint, and the half step that makes truncation round to the nearest.
constexpr float kMidpointAndHalf = 128.5F;
constexpr float kHighest = 255.0F;
constexpr float kBeyondHighest = 256.0F;
// Each uniform value has 16 bits: their difference is exact in a float.
constexpr float kUniformStep = 0x1.0p-16F;
// The increment of the sample's number before it is mixed: the golden ratio's, whose odd
// bits spread successive numbers over the whole word.
constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

// The finaliser of a counter-based generator of the splitmix kind (its published constants
// pass the serial and lag tests of the big test batteries): every bit of the sample's number
// reaches every bit of the draw.
constexpr std::uint64_t draw_for(std::uint64_t seed, std::uint64_t number) {
  std::uint64_t z = seed + number * kGamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Two uniform values on [0, 1) from the draw's top two 16-bit parts: their difference has
// the triangular shape on (-1, 1).
inline float dither_from(std::uint64_t bits) {
  const auto high = static_cast<std::int32_t>(bits >> 48);
  const auto low = static_cast<std::int32_t>((bits >> 32) & 0xFFFFU);
  return static_cast<float>(high - low) * kUniformStep;
}

// One sample's byte; its count in `clipped` if the bytes cannot hold it.
inline unsigned char byte_of(float sample, float dither, std::uint32_t& clipped) {
  float level = sample * kScale + kMidpointAndHalf + dither;
  clipped += static_cast<std::uint32_t>(!((level >= 0.0F) & (level < kBeyondHighest)));
  level = level > 0.0F ? level : 0.0F;
  level = level < kHighest ? level : kHighest;
  return static_cast<unsigned char>(static_cast<std::int32_t>(level));
}

template <bool kFlags>
std::uint64_t quantise_block(const float* samples, const std::uint8_t* exact, std::size_t count,
                             std::uint64_t seed, std::uint64_t first, unsigned char* out) {
  std::uint32_t clipped = 0;
  const auto dither_at = [&](std::size_t i, float dither) {
    if constexpr (kFlags) return exact[i] != 0 ? 0.0F : dither;
    return dither;
  };
  std::size_t i = 0;
  if ((first & 1) != 0 && count > 0) {
    out[0] =
        byte_of(samples[0], dither_at(0, dither_from(draw_for(seed, first >> 1) << 32)), clipped);
    i = 1;
  }
  const std::uint64_t pair0 = (first + i) >> 1;
  const std::size_t pairs = (count - i) / 2;
  const float* s = samples + i;
  unsigned char* o = out + i;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::uint64_t bits = draw_for(seed, pair0 + k);
    o[2 * k] = byte_of(s[2 * k], dither_at(i + 2 * k, dither_from(bits)), clipped);
    o[2 * k + 1] =
        byte_of(s[2 * k + 1], dither_at(i + 2 * k + 1, dither_from(bits << 32)), clipped);
  }
  i += 2 * pairs;
  if (i < count)
    out[i] =
        byte_of(samples[i], dither_at(i, dither_from(draw_for(seed, (first + i) >> 1))), clipped);
  return clipped;
}

}  // namespace

float Quantiser::dither_of(std::uint64_t seed, std::uint64_t number) {
  return dither_from(draw_for(seed, number));
}

void Quantiser::quantise(const float* samples, std::size_t count, std::string& bytes) {
  quantise(samples, nullptr, count, bytes);
}

void Quantiser::quantise(const float* samples, const std::uint8_t* exact, std::size_t count,
                         std::string& bytes) {
  const std::size_t start = bytes.size();
  bytes.resize(start + count);
  auto* out = reinterpret_cast<unsigned char*>(bytes.data() + start);
  clipped_ += exact != nullptr ? quantise_block<true>(samples, exact, count, seed_, next_, out)
                               : quantise_block<false>(samples, nullptr, count, seed_, next_, out);
  next_ += count;
}

}  // namespace sndconv
