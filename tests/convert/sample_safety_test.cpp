// Samples no sound has, in a float file: each is made safe on its own sample before the
// resampler, so that the output differs from the clean file's only where the resampler's
// filter reaches from it, and the all-infinite file lands on the top rail.

#include "convert/sample_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "convert/snd_format.h"
#include "convert/sound_fixtures.h"
#include "convert/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test::convert_file;
using test_support::TempDirectory;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min() * 7;

TEST(SampleGuard, EachSampleIsMadeSafeOnItsOwnAndCounted) {
  struct Case {
    float in;
    float out;
    std::uint64_t not_numbers;
    std::uint64_t clamped;
  };
  const std::vector<Case> cases = {
      {std::numeric_limits<float>::quiet_NaN(), 0.0F, 1, 0},
      {-std::numeric_limits<float>::quiet_NaN(), 0.0F, 1, 0},
      {std::numeric_limits<float>::infinity(), 1.0F, 0, 1},
      {-std::numeric_limits<float>::infinity(), -1.0F, 0, 1},
      {1e30F, 1.0F, 0, 1},
      {-std::numeric_limits<float>::max(), -1.0F, 0, 1},
      {1.0000001F, 1.0F, 0, 1},
      {1.0F, 1.0F, 0, 0},
      {-1.0F, -1.0F, 0, 0},
      {kDenormal, kDenormal, 0, 0},
      {-0.25F, -0.25F, 0, 0},
  };
  for (const Case& c : cases) {
    SampleGuard guard;
    float samples[3] = {0.5F, c.in, -0.5F};
    guard.make_safe(samples, 3);
    EXPECT_EQ(samples[1], c.out) << c.in;
    EXPECT_EQ(samples[0], 0.5F);  // its neighbours untouched
    EXPECT_EQ(samples[2], -0.5F);
    EXPECT_EQ(guard.not_numbers(), c.not_numbers) << c.in;
    EXPECT_EQ(guard.clamped(), c.clamped) << c.in;
  }
}

// A second of a 440 Hz sine at half scale, 44100 Hz mono float, its samples from `start` on
// replaced by `bad` (`count` of them).
std::vector<double> damaged_sine(std::size_t start, std::size_t count, double bad) {
  std::vector<double> samples(44100);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.5 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100);
  }
  for (std::size_t i = start; i < start + count; ++i) samples[i] = bad;
  return samples;
}

TEST(SampleSafety, BadSamplesChangeTheOutputOnlyWithinTheFilterAroundThem) {
  TempDirectory dir;
  constexpr std::size_t kStart = 20000;
  constexpr std::size_t kCount = 10;
  // The resampler's filter at 44100 -> 22000 reaches 4 ms each way; a little more is allowed.
  constexpr double kWindowSeconds = 0.005;
  test::write_frames(dir / "clean.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                     damaged_sine(0, 0, 0));
  const std::string clean = convert_file(dir / "clean.wav", 22000).bytes;
  struct Case {
    std::string label;
    double bad;
    std::uint64_t not_numbers;
    std::uint64_t clamped;
  };
  const std::vector<Case> cases = {
      {"NaN", std::numeric_limits<double>::quiet_NaN(), kCount, 0},
      {"+Inf", kInfinity, 0, kCount},
      {"-Inf", -kInfinity, 0, kCount},
      {"1e30", 1e30, 0, kCount},
      {"denormal", kDenormal, 0, 0},
  };
  for (const Case& c : cases) {
    test::write_frames(dir / "bad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                       damaged_sine(kStart, kCount, c.bad));
    const test::InMemory bad = convert_file(dir / "bad.wav", 22000);
    ASSERT_EQ(bad.bytes.size(), clean.size()) << c.label;
    EXPECT_EQ(bad.result.not_numbers, c.not_numbers) << c.label;
    EXPECT_EQ(bad.result.clamped, c.clamped) << c.label;
    const double first = (kStart / 44100.0 - kWindowSeconds) * 22000;
    const double last = ((kStart + kCount) / 44100.0 + kWindowSeconds) * 22000;
    std::size_t changed = 0;
    for (std::size_t i = SndHeader::kSize; i < clean.size(); ++i) {
      if (bad.bytes[i] == clean[i]) continue;
      ++changed;
      const auto sample = static_cast<double>(i - SndHeader::kSize);
      EXPECT_TRUE(sample >= first && sample <= last) << c.label << ": sample " << sample;
    }
    std::printf("%s: %zu bytes changed\n", c.label.c_str(), changed);
    // The damage shows where it is (a denormal is silence, in place of the sine).
    EXPECT_GT(changed, 0U) << c.label;
  }
}

TEST(SampleSafety, AFileOfInfinitiesIsTheTopRail) {
  TempDirectory dir;
  test::write_frames(dir / "inf.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
                     std::vector<double>(2 * 22050, kInfinity));
  const test::InMemory out = convert_file(dir / "inf.wav", 22000);
  EXPECT_EQ(out.result.clamped, 2U * 22050U);
  EXPECT_EQ(out.result.not_numbers, 0U);
  const std::string& bytes = out.bytes;
  ASSERT_EQ(bytes.size(), SndHeader::kSize + 11000);
  // Past the filter's first and last few ms, where a step from and to nothing rings.
  for (std::size_t i = SndHeader::kSize + 100; i < bytes.size() - 100; ++i) {
    ASSERT_GE(static_cast<unsigned char>(bytes[i]), 254) << i - SndHeader::kSize;
  }
}

}  // namespace
}  // namespace sndconv
