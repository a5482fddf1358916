#include "convert/quantiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sndconv {
namespace {

std::vector<int> quantised(const std::vector<float>& samples) {
  Quantiser quantiser;
  std::string bytes;
  quantiser.quantise(samples.data(), samples.size(), bytes);
  std::vector<int> values;
  for (const char byte : bytes) values.push_back(static_cast<unsigned char>(byte));
  return values;
}

TEST(Quantiser, DitherIsTriangularAroundTheLevel) {
  // A level between two steps: the dither spreads it over the two steps around it and one
  // more at most, and the mean stays at the level.
  const std::vector<float> samples(20000, 0.25F / 128.0F);  // 128.25
  const std::vector<int> values = quantised(samples);
  double sum = 0;
  int counts[3] = {0, 0, 0};
  for (const int value : values) {
    EXPECT_GE(value, 127);
    EXPECT_LE(value, 129);
    sum += value;
    if (value >= 127 && value <= 129) ++counts[value - 127];
  }
  EXPECT_NEAR(sum / static_cast<double>(values.size()), 128.25, 0.02);
  // A triangle two steps wide reaches 127 below 128.25 (0.25² / 2 of the time) and 129 above
  // it (0.75² / 2); a dither one step wide and flat would never give 127.
  const double total = static_cast<double>(values.size());
  EXPECT_NEAR(counts[0] / total, 0.03125, 0.01);
  EXPECT_NEAR(counts[2] / total, 0.28125, 0.01);
}

TEST(Quantiser, ClampsAndCountsWhatEightBitsCannotHold) {
  Quantiser quantiser;
  const std::vector<float> samples{1.5F, -1.5F, 0.0F, -1.0F, 127.0F / 128.0F,
                                   std::numeric_limits<float>::quiet_NaN(), 1.0F};
  std::string bytes;
  quantiser.quantise(samples.data(), samples.size(), bytes);
  ASSERT_EQ(bytes.size(), samples.size());
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 255);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 255);
  // A NaN (which the conversion makes silence before it gets here) still gives a defined
  // byte, the lowest, and never an undefined conversion of NaN to an integer.
  EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0);
  // 1.5, -1.5 and the NaN; full scale (-1 and +1) is no clipping, nor is 127/128.
  EXPECT_EQ(quantiser.clipped(), 3U);
}

std::vector<int> quantised_with(std::uint64_t seed, const std::vector<float>& samples) {
  Quantiser quantiser(seed);
  std::string bytes;
  quantiser.quantise(samples.data(), samples.size(), bytes);
  return {bytes.begin(), bytes.end()};
}

// The correlation of a's noise with b's `lag` samples later.
double correlation(const std::vector<int>& a, const std::vector<int>& b, std::size_t lag) {
  const std::size_t count = a.size() - lag;
  double mean_a = 0;
  double mean_b = 0;
  for (std::size_t i = 0; i < count; ++i) {
    mean_a += a[i];
    mean_b += b[i + lag];
  }
  mean_a /= static_cast<double>(count);
  mean_b /= static_cast<double>(count);
  double product = 0;
  double power_a = 0;
  double power_b = 0;
  for (std::size_t i = 0; i < count; ++i) {
    product += (a[i] - mean_a) * (b[i + lag] - mean_b);
    power_a += (a[i] - mean_a) * (a[i] - mean_a);
    power_b += (b[i + lag] - mean_b) * (b[i + lag] - mean_b);
  }
  return product / std::sqrt(power_a * power_b);
}

// A seed decides the dither: the same seed gives the same bytes, and another seed, even the
// next one, noise unrelated to it; within one stream each sample's noise is unrelated to its
// neighbours'.
TEST(Quantiser, TheSeedDecidesTheNoise) {
  const std::vector<float> level(20000, 0.5F / 128.0F);  // 128.5: the most noise in a byte
  for (const std::uint64_t seed :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x9E3779B97F4A7C15}}) {
    SCOPED_TRACE(seed);
    const std::vector<int> noise = quantised_with(seed, level);
    EXPECT_EQ(quantised_with(seed, level), noise);
    const std::vector<int> other = quantised_with(seed + 1, level);
    EXPECT_NE(other, noise);
    // 20000 samples: unrelated noise correlates by about 1/sqrt(20000), 0.007.
    EXPECT_LT(std::fabs(correlation(noise, other, 0)), 0.04);
    for (std::size_t lag = 1; lag <= 4; ++lag) {
      EXPECT_LT(std::fabs(correlation(noise, noise, lag)), 0.04) << "lag " << lag;
    }
  }
}

// The dither goes on from one call to the next: a stream quantised in blocks gets the bytes it
// gets in one piece, whatever the blocks' sizes, and no block repeats the noise of another.
TEST(Quantiser, BlocksGiveTheBytesOfOnePiece) {
  std::vector<float> ramp;
  for (int i = 0; i < 3000; ++i) ramp.push_back(static_cast<float>(std::sin(i * 0.01)) * 0.5F);
  Quantiser whole;
  std::string one_piece;
  whole.quantise(ramp.data(), ramp.size(), one_piece);
  Quantiser blocks;
  std::string in_blocks;
  for (const std::size_t size : {1000, 7, 993, 1000}) {
    blocks.quantise(ramp.data() + in_blocks.size(), size, in_blocks);
  }
  EXPECT_EQ(in_blocks, one_piece);
  const std::vector<float> level(1000, 0.25F / 128.0F);
  Quantiser twice;
  std::string first;
  std::string second;
  twice.quantise(level.data(), level.size(), first);
  twice.quantise(level.data(), level.size(), second);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace sndconv
