// --norm and --gain in the core: the peak after mix-down and resampling lands where it is
// asked, with the quality of 8 bits at the new level; a fixed gain clips and counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/sound_fixtures.h"
#include "convert/sound_measures.h"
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
  test::write_sine(dir / "quiet.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2.0, 1000, -20});
  for (const double peak_db : {-0.1, -6.0}) {
    const test::InMemory out = test::convert_file(dir / "quiet.wav", 22000, {peak_db, {}});
    EXPECT_EQ(out.result.clipped, 0U) << peak_db;
    // The gain brings the samples' peak there, a little above the crest's (1000 Hz at 22000
    // Hz has no sample on its crest).
    EXPECT_GE(out.result.gain_db, 20 + peak_db - 0.01) << peak_db;
    EXPECT_LE(out.result.gain_db, 20 + peak_db + 0.1) << peak_db;
    const std::vector<double> levels = test::levels_of(out.bytes);
    const double target = std::pow(10.0, peak_db / 20);
    // The peak within one step of the level asked (the dither moves it by less).
    EXPECT_NEAR(peak_of(levels), target, 1.0 / 128) << peak_db;
    const test::SineFit fit = test::fit_sine(test::steady_part(levels), 1000, 22000);
    const double ceiling = test::sinad_ceiling_db(fit.amplitude);
    EXPECT_NEAR(fit.snr_db, ceiling, 0.1) << peak_db;
    std::printf("--norm=%.1f on a -20 dBFS sine: peak %.4f, SINAD %.2f dB (ceiling %.2f)\n",
                peak_db, peak_of(levels), fit.snr_db, ceiling);
  }
}

TEST(Levels, NormOfSilenceLeavesItSilent) {
  TempDirectory dir;
  test::write_frames(dir / "zeros.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 1,
                     std::vector<double>(22000, 0.0));
  const test::InMemory out = test::convert_file(dir / "zeros.wav", 22000, {-0.1, {}});
  EXPECT_EQ(out.result.gain_db, 0);
  EXPECT_EQ(out.bytes.substr(44), std::string(22000, '\x80'));
}

TEST(Levels, GainScalesAndWhatGoesBeyondFullScaleClips) {
  TempDirectory dir;
  test::write_sine(dir / "sine.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.0, 1000, -6});
  const test::InMemory lower = test::convert_file(dir / "sine.wav", 22000, {{}, -6.0});
  const test::SineFit fit =
      test::fit_sine(test::steady_part(test::levels_of(lower.bytes)), 1000, 22000);
  EXPECT_NEAR(20 * std::log10(fit.amplitude), -12, 0.05);
  EXPECT_EQ(lower.result.clipped, 0U);
  const test::InMemory louder = test::convert_file(dir / "sine.wav", 22000, {{}, 12.0});
  // At +6 dBFS a sine is beyond full scale two thirds of its time; sampled at 22000 Hz, 16
  // of each 22 samples of 1000 Hz are.
  std::size_t beyond = 0;
  for (int i = 0; i < 22000; ++i) {
    const double level = 4 * std::pow(10.0, -6 / 20.0) * std::sin(2 * M_PI * 1000 * i / 22000);
    if (std::fabs(level) > 1) ++beyond;
  }
  EXPECT_NEAR(static_cast<double>(louder.result.clipped), static_cast<double>(beyond), 50);
}

}  // namespace
}  // namespace sndconv
