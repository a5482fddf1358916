#include "convert/quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// What the bytes cannot hold with its dither is clamped and counted; the highest level the
// dither leaves room for is never clipped, and its draws still reach the top code.
TEST(Quantiser, ClampsAndCountsWhatEightBitsCannotHold) {
  constexpr std::size_t kCount = 100000;
  const auto highest = static_cast<float>(Quantiser::kHighestUnclipped);
  struct Case {
    float level;
    int lowest, highest;   // the bytes it may give
    double clipped_share;  // of its samples
    double tolerance;
  };
  const std::vector<Case> cases = {
      {1.5F, 255, 255, 1, 0},
      {-1.5F, 0, 0, 1, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0},
      {highest, 254, 255, 0, 0},
      {-highest, 1, 2, 0, 0},
      // Full scale lies half a step above the top code's rounding: the dither takes it
      // beyond 7/8 of the time, and the lowest code's -1 an eighth of it.
      {1.0F, 255, 255, 0.875, 0.01},
      {-1.0F, 0, 1, 0.125, 0.01},
  };
  for (const Case& c : cases) {
    Quantiser quantiser;
    const std::vector<float> samples(kCount, c.level);
    std::string bytes;
    quantiser.quantise(samples.data(), samples.size(), bytes);
    int low = 255, high = 0;
    for (const char byte : bytes) {
      low = std::min(low, static_cast<int>(static_cast<unsigned char>(byte)));
      high = std::max(high, static_cast<int>(static_cast<unsigned char>(byte)));
    }
    EXPECT_EQ(low, c.lowest) << c.level;
    EXPECT_EQ(high, c.highest) << c.level;
    EXPECT_NEAR(static_cast<double>(quantiser.clipped()) / kCount, c.clipped_share, c.tolerance)
        << c.level;
  }
}

// Samples flagged exact are rounded with no dither, on the grid or off it.
TEST(Quantiser, ExactSamplesAreRoundedWithNoDither) {
  const std::vector<float> samples{0.0F,       5.0F / 128,  -128.0F / 128, 127.0F / 128,
                                   0.3F / 128, -0.6F / 128, 1.5F};
  const std::vector<std::uint8_t> exact(samples.size(), 1);
  for (int pass = 0; pass < 50; ++pass) {
    Quantiser quantiser(Quantiser::kSeed, static_cast<std::uint64_t>(pass) * 1000003);
    std::string bytes;
    quantiser.quantise(samples.data(), exact.data(), samples.size(), bytes);
    const std::string expected{'\x80', '\x85', '\x00', '\xFF', '\x80', '\x7F', '\xFF'};
    EXPECT_EQ(bytes, expected) << pass;
    EXPECT_EQ(quantiser.clipped(), 1U);
  }
}

TEST(Quantiser, SameSeedSameBytes) {
  std::vector<float> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(static_cast<float>(std::sin(i * 0.01)));
  EXPECT_EQ(quantised(ramp), quantised(ramp));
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

// The dither's triangular value as a uniform one, through its distribution function, so that
// equal bins are equally likely.
double uniform_of(float dither) {
  const double d = dither;
  return d < 0 ? (1 + d) * (1 + d) / 2 : 1 - (1 - d) * (1 - d) / 2;
}

// The upper tail of a chi-squared of `freedom` degrees at a standard normal's `z` (Wilson and
// Hilferty's cube root).
double chi_squared_bound(double freedom, double z) {
  const double a = 2 / (9 * freedom);
  return freedom * std::pow(1 - a + z * std::sqrt(a), 3);
}

constexpr std::size_t kDraws = std::size_t{1} << 22;

std::vector<double> uniform_draws(std::uint64_t seed) {
  std::vector<double> draws(kDraws);
  for (std::size_t n = 0; n < kDraws; ++n) draws[n] = uniform_of(Quantiser::dither_of(seed, n));
  return draws;
}

// Pairs of successive draws fall on a 64 x 64 grid as independent draws would: the serial
// test on every pair (d[n], d[n + 1]), taken round the end. Pairs that overlap are not
// independent: the statistic is Good's, the pairs' chi-squared less the draws' own, which has
// 64 x 63 degrees of freedom. The bound is its chance of a millionth.
TEST(DitherSource, SuccessivePairsPassTheSerialTest) {
  constexpr int kBins = 64;
  const double bound = chi_squared_bound(kBins * (kBins - 1), 4.75);
  for (const std::uint64_t seed : {Quantiser::kSeed, std::uint64_t{0x5EED}}) {
    const std::vector<double> draws = uniform_draws(seed);
    std::vector<int> bins(kDraws);
    for (std::size_t n = 0; n < kDraws; ++n) {
      bins[n] = std::min(static_cast<int>(draws[n] * kBins), kBins - 1);
    }
    std::vector<double> singles(kBins, 0.0);
    std::vector<double> pairs(kBins * kBins, 0.0);
    for (std::size_t n = 0; n < kDraws; ++n) {
      ++singles[static_cast<std::size_t>(bins[n])];
      ++pairs[static_cast<std::size_t>(bins[n] * kBins + bins[(n + 1) % kDraws])];
    }
    const auto chi_squared = [](const std::vector<double>& counts) {
      const double expected = static_cast<double>(kDraws) / static_cast<double>(counts.size());
      double sum = 0;
      for (const double count : counts) sum += (count - expected) * (count - expected);
      return sum / expected;
    };
    const double statistic = chi_squared(pairs) - chi_squared(singles);
    EXPECT_LT(statistic, bound) << seed;
    std::printf("seed %llx: serial statistic %.0f on %d degrees (bound %.0f)\n",
                static_cast<unsigned long long>(seed), statistic, kBins * (kBins - 1), bound);
  }
}

// No lag, near or far (a power of two, where a weak hash of a counter repeats its patterns),
// correlates the draws: each within 4.5 standard deviations of independent draws' 1/sqrt(n).
TEST(DitherSource, DrawsAreUncorrelatedAtEveryLagTried) {
  std::vector<double> draws(kDraws);
  for (std::size_t n = 0; n < kDraws; ++n) draws[n] = Quantiser::dither_of(Quantiser::kSeed, n);
  double mean = 0;
  for (const double draw : draws) mean += draw;
  mean /= kDraws;
  double variance = 0;
  for (const double draw : draws) variance += (draw - mean) * (draw - mean);
  variance /= kDraws;
  EXPECT_NEAR(variance, 1.0 / 6, 0.002);  // a triangle on (-1, 1)
  for (const std::size_t lag : {1, 2, 3, 4, 8, 16, 256, 4096, 65536, 1048576, 1572888}) {
    double sum = 0;
    const std::size_t terms = kDraws - lag;
    for (std::size_t n = 0; n < terms; ++n) sum += (draws[n] - mean) * (draws[n + lag] - mean);
    const double r = sum / static_cast<double>(terms) / variance;
    EXPECT_LT(std::fabs(r), 4.5 / std::sqrt(static_cast<double>(terms))) << "lag " << lag;
  }
}

}  // namespace
}  // namespace sndconv
