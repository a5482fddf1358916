// --norm and --gain in the core: the peak after mix-down and resampling lands where it is
// asked, with the quality of 8 bits at the new level; a fixed gain clips and counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/quantiser.h"
#include "support/sound_files.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

double peak_of(const std::vector<double>& levels) {
  double peak = 0;
  for (const double level : levels) peak = std::max(peak, std::fabs(level));
  return peak;
}

TEST(Levels, NormBringsAQuietSineToFullScaleWithTheQualityOfItsNewLevel) {
  TempDirectory dir;
  test_support::write_sine(dir / "quiet.wav",
                           {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2.0, 1000, -20});
  for (const double peak_db : {-0.1, -6.0}) {
    const test_support::InMemory out =
        test_support::convert_file(dir / "quiet.wav", 22000, {peak_db, {}});
    EXPECT_EQ(out.result.clipped, 0U) << peak_db;
    // The gain brings the samples' peak there, a little above the crest's (1000 Hz at 22000
    // Hz has no sample on its crest).
    EXPECT_GE(out.result.gain_db, 20 + peak_db - 0.01) << peak_db;
    EXPECT_LE(out.result.gain_db, 20 + peak_db + 0.1) << peak_db;
    const std::vector<double> levels = test_support::levels_of(out.bytes);
    const double target = std::pow(10.0, peak_db / 20);
    // The peak within one step of the level asked (the dither moves it by less).
    EXPECT_NEAR(peak_of(levels), target, 1.0 / 128) << peak_db;
    const test_support::SineFit fit =
        test_support::fit_sine(test_support::steady_part(levels), 1000, 22000);
    const double ceiling = test_support::sinad_ceiling_db(fit.amplitude);
    EXPECT_NEAR(fit.snr_db, ceiling, 0.1) << peak_db;
    std::printf("--norm=%.1f on a -20 dBFS sine: peak %.4f, SINAD %.2f dB (ceiling %.2f)\n",
                peak_db, peak_of(levels), fit.snr_db, ceiling);
  }
}

// The peak of the samples made is measured only where a report asks for it, and then it is
// theirs before the dither: the gain's, not the bytes'.
TEST(Levels, ThePeakMadeOnlyWhenAskedAndBeforeTheDither) {
  TempDirectory dir;
  test_support::write_sine(dir / "sine.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22000, 1, 1.0, 550, -20});
  const SoundSettings plain{{}, -3.0};
  EXPECT_FALSE(test_support::convert_file(dir / "sine.wav", 22000, plain).result.peak.has_value());
  SoundSettings asked = plain;
  asked.reports_peak = true;
  const test_support::InMemory out = test_support::convert_file(dir / "sine.wav", 22000, asked);
  ASSERT_TRUE(out.result.peak.has_value());
  EXPECT_NEAR(20 * std::log10(*out.result.peak), -23.0, 0.01);
  // The bytes' own peak lies up to a step away, by the dither.
  EXPECT_NE(peak_of(test_support::levels_of(out.bytes)), *out.result.peak);
}

TEST(Levels, NormOfSilenceLeavesItSilent) {
  TempDirectory dir;
  test_support::write_frames(dir / "zeros.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 1,
                             std::vector<double>(22000, 0.0));
  const test_support::InMemory out =
      test_support::convert_file(dir / "zeros.wav", 22000, {-0.1, {}});
  EXPECT_EQ(out.result.gain_db, 0);
  EXPECT_EQ(out.bytes.substr(44), std::string(22000, '\x80'));
}

TEST(Levels, GainScalesAndWhatGoesBeyondFullScaleClips) {
  TempDirectory dir;
  test_support::write_sine(dir / "sine.wav",
                           {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.0, 1000, -6});
  const test_support::InMemory lower =
      test_support::convert_file(dir / "sine.wav", 22000, {{}, -6.0});
  const test_support::SineFit fit = test_support::fit_sine(
      test_support::steady_part(test_support::levels_of(lower.bytes)), 1000, 22000);
  EXPECT_NEAR(20 * std::log10(fit.amplitude), -12, 0.05);
  EXPECT_EQ(lower.result.clipped, 0U);
  const test_support::InMemory louder =
      test_support::convert_file(dir / "sine.wav", 22000, {{}, 12.0});
  // At +6 dBFS a sine is beyond full scale two thirds of its time; sampled at 22000 Hz, 16
  // of each 22 samples of 1000 Hz are.
  std::size_t beyond = 0;
  for (int i = 0; i < 22000; ++i) {
    const double level = 4 * std::pow(10.0, -6 / 20.0) * std::sin(2 * M_PI * 1000 * i / 22000);
    if (std::fabs(level) > 1) ++beyond;
  }
  EXPECT_NEAR(static_cast<double>(louder.result.clipped), static_cast<double>(beyond), 50);
}


// The level of the sine at exactly `frequency` in `levels`, full scale 1.
double amplitude_at(const std::vector<double>& levels, double frequency, double rate) {
  double power = 0;
  test_support::residual_power(levels, frequency, rate, &power);
  return std::sqrt(2 * power);
}

// A float file louder than full scale keeps its shape until --norm brings it down: the
// harmonics of its clipping never appear, and the dither's room at the top is kept, at any
// level asked up to full scale.
TEST(Levels, NormBringsALoudFloatFileDownWithNoClipping) {
  TempDirectory dir;
  test_support::write_sine(dir / "loud.wav",
                           {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 2.0, 1000, 6});
  for (const double peak_db : {-0.1, 0.0, -3.0}) {
    const test_support::InMemory out =
        test_support::convert_file(dir / "loud.wav", 22000, {peak_db, {}});
    EXPECT_EQ(out.result.clipped, 0U) << peak_db;
    EXPECT_FALSE(out.result.gain_limited) << peak_db;
    const std::vector<double> levels =
        test_support::steady_part(test_support::levels_of(out.bytes));
    const double fundamental = amplitude_at(levels, 1000, 22000);
    double harmonics = 0;
    for (int k = 2; k <= 10; ++k) harmonics += std::pow(amplitude_at(levels, 1000.0 * k, 22000), 2);
    const double thd_db = 10 * std::log10(harmonics) - 20 * std::log10(fundamental);
    EXPECT_LT(thd_db, -75) << peak_db;
    const double highest = std::min(std::pow(10.0, peak_db / 20), Quantiser::kHighestUnclipped);
    EXPECT_NEAR(peak_of(test_support::levels_of(out.bytes)), highest, 1.0 / 128) << peak_db;
    std::printf("+6 dBFS float sine, --norm=%.1f: THD %.1f dB\n", peak_db, thd_db);
  }
}

// --norm raises a file by 60 dB at most, as --gain may, and says when that was not enough.
TEST(Levels, NormRaisesANearlySilentFileBySixtyDecibelsAtMost) {
  TempDirectory dir;
  struct Case {
    double level_db;
    double gain_db;
    bool limited;
  };
  const Case cases[] = {{-90, 60, true}, {-50, 50, false}};
  for (const Case& c : cases) {
    test_support::write_sine(dir / "quiet.wav",
                             {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22000, 1, 0.5, 1000, c.level_db});
    const test_support::InMemory out =
        test_support::convert_file(dir / "quiet.wav", 22000, {-0.1, {}});
    EXPECT_EQ(out.result.gain_limited, c.limited) << c.level_db;
    // Within the 0.09 dB that the samples' peak lies below the crest.
    EXPECT_NEAR(out.result.gain_db, c.gain_db, 0.1) << c.level_db;
  }
}

}  // namespace
}  // namespace sndconv
