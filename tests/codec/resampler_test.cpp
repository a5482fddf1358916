// The resampler measured: what lies above the new rate's Nyquist frequency must go, not fold
// back into the band as an alias; what lies well inside the band must pass at its level.

#include "codec/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sndconv::codec {
namespace {

// The RMS level, in dB of full scale, of a sine at `frequency` after 44100 -> `output_rate`,
// measured over the output's middle (away from the filter's start and end).
double level_after(double frequency, double output_rate) {
  constexpr double kInputRate = 44100;
  std::vector<float> input(44100);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<float>(0.9 * std::sin(2 * M_PI * frequency * static_cast<double>(i) /
                                                 kInputRate));
  }
  std::string error;
  const auto resampler = Resampler::create(kInputRate, output_rate, error);
  EXPECT_NE(resampler, nullptr) << error;
  if (!resampler) return 0;
  std::vector<float> output;
  EXPECT_TRUE(resampler->process(input.data(), input.size(), output, error)) << error;
  EXPECT_TRUE(resampler->finish(output, error)) << error;
  const std::size_t edge = output.size() / 10;
  double power = 0;
  for (std::size_t i = edge; i < output.size() - edge; ++i) power += output[i] * output[i];
  power /= static_cast<double>(output.size() - 2 * edge);
  return 10 * std::log10(power + 1e-30);
}

TEST(Resampler, AboveTheNewNyquistNothingFoldsBack) {
  // 22000 Hz output: Nyquist at 11000. 0.9 full scale is -3.9 dB RMS.
  const double passband = level_after(5000, 22000);
  EXPECT_NEAR(passband, 20 * std::log10(0.9 / std::sqrt(2.0)), 0.1);
  std::printf("5000 Hz passes at %.3f dB;", passband);
  for (const double frequency : {13000.0, 15000.0, 20000.0}) {
    // An 8-bit step is -48 dB: an alias must stay far below what the output can show.
    const double alias = level_after(frequency, 22000);
    EXPECT_LT(alias, -70) << frequency;
    std::printf(" %.0f Hz folds back at %.1f dB;", frequency, alias);
  }
  std::printf("\n");
  EXPECT_LT(level_after(4000, 5500), -70);  // 5500 Hz output: Nyquist at 2750
}

// A segment's resampler is started and ended a reach away from the samples it keeps: an
// impulse must move no output sample farther than that from its own instant.
TEST(Resampler, AnImpulseReachesNoFartherThanTheReachSays) {
  const double pairs[][2] = {{44100, 22000},  {48000, 22000}, {8000, 22000},  {44100, 5500},
                             {192000, 22000}, {22050, 22000}, {11025, 11000}, {100, 22000},
                             {384000, 1000},  {22000, 44100}, {96000, 7333},  {44100, 7919},
                             {32000, 5001},   {48000, 11111}, {88200, 22000}, {11025, 22000},
                             {44100, 3000},   {50000, 22000}, {44100, 65535}};
  for (const auto& [input_rate, output_rate] : pairs) {
    const std::int64_t reach = Resampler::reach(input_rate, output_rate);
    const auto frames = static_cast<std::size_t>(8 * reach);
    const std::size_t impulse = frames / 2;
    std::vector<float> input(frames, 0.0F);
    input[impulse] = 1.0F;
    std::string error;
    const auto resampler = Resampler::create(input_rate, output_rate, error);
    ASSERT_NE(resampler, nullptr) << error;
    std::vector<float> output;
    ASSERT_TRUE(resampler->process(input.data(), input.size(), output, error)) << error;
    ASSERT_TRUE(resampler->finish(output, error)) << error;
    double farthest = 0;  // in input frames from the impulse
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (output[i] == 0.0F) continue;
      const double instant = static_cast<double>(i) * input_rate / output_rate;
      farthest = std::max(farthest, std::fabs(instant - static_cast<double>(impulse)));
    }
    EXPECT_GT(farthest, 0) << input_rate << " -> " << output_rate;
    EXPECT_LT(farthest, static_cast<double>(reach)) << input_rate << " -> " << output_rate;
  }
}

}  // namespace
}  // namespace sndconv::codec
