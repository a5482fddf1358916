// Samples no sound has, in a float file: each is made safe on its own sample before the
// resampler, so that the output differs from the clean file's only where the resampler's
// filter reaches from it; an infinity costs what a NaN costs. Finite samples keep their size.

#include "convert/sample_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "convert/snd_header.h"
#include "convert/sound_conversion.h"
#include "convert/work_pool.h"
#include "support/encoded_fixture.h"
#include "support/memory_streams.h"
#include "support/sound_files.h"
#include "support/whole_file.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::convert_file;
using test_support::TempDirectory;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min() * 7;

TEST(SampleGuard, EachSampleIsMadeSafeOnItsOwnAndCounted) {
  struct Case {
    float in;
    float out;
    std::uint64_t not_numbers;
    std::uint64_t infinite;
  };
  constexpr float kFar = SampleGuard::kFarBeyondFullScale;
  const std::vector<Case> cases = {
      {std::numeric_limits<float>::quiet_NaN(), 0.0F, 1, 0},
      {-std::numeric_limits<float>::quiet_NaN(), 0.0F, 1, 0},
      {std::numeric_limits<float>::infinity(), 0.0F, 0, 1},
      {-std::numeric_limits<float>::infinity(), 0.0F, 0, 1},
      {1e30F, 0.0F, 0, 1},
      {-std::numeric_limits<float>::max(), 0.0F, 0, 1},
      {std::nextafter(kFar, 2 * kFar), 0.0F, 0, 1},
      {kFar, kFar, 0, 0},
      {-kFar, -kFar, 0, 0},
      {2.0F, 2.0F, 0, 0},
      {1.0000001F, 1.0000001F, 0, 0},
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
    EXPECT_EQ(guard.infinite(), c.infinite) << c.in;
  }
}

// A second of a 440 Hz sine at `level`, 44100 Hz mono float, its samples from `start` on
// replaced by `bad` (`count` of them).
std::vector<double> damaged_sine(double level, std::size_t start, std::size_t count, double bad) {
  std::vector<double> samples(44100);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = level * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100);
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
  test_support::write_frames(dir / "clean.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                             damaged_sine(0.5, 0, 0, 0));
  const std::string clean = convert_file(dir / "clean.wav", 22000).bytes;
  struct Case {
    std::string label;
    double bad;
    std::uint64_t not_numbers;
    std::uint64_t infinite;
  };
  const std::vector<Case> cases = {
      {"NaN", std::numeric_limits<double>::quiet_NaN(), kCount, 0},
      {"+Inf", kInfinity, 0, kCount},
      {"-Inf", -kInfinity, 0, kCount},
      {"1e30", 1e30, 0, kCount},
      {"denormal", kDenormal, 0, 0},
  };
  std::string nan_bytes;
  for (const Case& c : cases) {
    test_support::write_frames(dir / "bad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                               damaged_sine(0.5, kStart, kCount, c.bad));
    const test_support::InMemory bad = convert_file(dir / "bad.wav", 22000);
    ASSERT_EQ(bad.bytes.size(), clean.size()) << c.label;
    EXPECT_EQ(bad.result.not_numbers, c.not_numbers) << c.label;
    EXPECT_EQ(bad.result.infinite, c.infinite) << c.label;
    // Silence in their place, as a NaN's.
    if (nan_bytes.empty()) nan_bytes = bad.bytes;
    if (c.infinite > 0) {
      EXPECT_TRUE(bad.bytes == nan_bytes) << c.label;
    }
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

// The guard sees every sample of every channel, not a frame's worth of them: bad samples in
// the right channel of a stereo file, one inside the first block and one in the very last
// sample, are counted and become silence, and nothing is clipped.
TEST(SampleSafety, EveryChannelsSamplesAreGuarded) {
  TempDirectory dir;
  std::vector<double> frames;
  for (const double sample : damaged_sine(0.5, 0, 0, 0)) frames.insert(frames.end(), 2, sample);
  frames[2 * 1500 + 1] = std::numeric_limits<double>::quiet_NaN();
  frames.back() = kInfinity;
  test_support::write_frames(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, frames);
  const test_support::InMemory converted = convert_file(dir / "stereo.wav", 22000);
  EXPECT_EQ(converted.result.not_numbers, 1U);
  EXPECT_EQ(converted.result.infinite, 1U);
  EXPECT_EQ(converted.result.clipped, 0U);
}

// Only float samples are looked at: integers, whatever their width and road, are never NaN,
// infinite or beyond full scale, and the guard's pass over them would be time for nothing.
TEST(SampleSafety, OnlyFloatSamplesAreLookedAt) {
  struct Case {
    const char* label;
    int format;                       // written by libsndfile, or 0:
    test_support::Encoding encoding;  // by FFmpeg, and read by it
    bool piped;                       // read as it comes, by the reader of plain samples
    bool looked_at;                   // every sample, or none
  };
  const Case cases[] = {
      {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}, false, true},
      {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, {}, false, true},
      {"float through a pipe", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}, true, true},
      {"Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}, false, true},
      {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, {}, false, true},
      {"AAC (FFmpeg's floats)", 0, {"ipod", "aac", 44100, 2}, false, true},
      {"16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, false, false},
      {"16-bit through a pipe", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, true, false},
      {"24-bit AIFF through a pipe", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, {}, true, false},
      {"32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, {}, false, false},
      {"8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, {}, false, false},
      {"u-law AU", SF_FORMAT_AU | SF_FORMAT_ULAW, {}, false, false},
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {}, false, false},
      {"ALAC (FFmpeg's integers)", 0, {"ipod", "alac", 44100, 2}, false, false},
  };
  TempDirectory dir;
  constexpr int kFrames = 9000;
  std::vector<double> frames;
  for (const double sample : damaged_sine(0.5, 0, 0, 0)) frames.insert(frames.end(), 2, sample);
  frames.resize(2 * kFrames);
  for (const Case& c : cases) {
    if (c.format != 0) {
      const int rate = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
      test_support::write_frames(dir / "in", c.format, rate, 2, frames);
    } else {
      test_support::write_encoded((dir / "in").string(), c.encoding,
                                  std::vector<float>(frames.begin(), frames.end()));
    }
    // On this thread, and in segments on helpers (a file's plain samples each read apart).
    WorkPool pool(2);
    for (const SegmentSpread& spread : {SegmentSpread{}, SegmentSpread{&pool, 1024}}) {
      test_support::MemorySource source(test_support::read_file(dir / "in"));
      source.length_shown = !c.piped;
      test_support::MemorySink sink;
      test_support::NeverStop go_on;
      const SoundResult result = convert_sound(source, sink, Job{"in", "", "in", 22000},
                                               SoundSettings{}, go_on, nullptr, spread);
      EXPECT_GE(result.input_frames, kFrames - 1) << c.label;
      const auto samples = static_cast<std::uint64_t>(2 * result.input_frames);
      EXPECT_EQ(result.samples_guarded, c.looked_at ? samples : 0U) << c.label;
    }
  }
}

// One bad sample in a quiet sound costs no more than its own level: no click.
TEST(SampleSafety, AnInfinityInAQuietSoundCostsAtMostTwoSteps) {
  TempDirectory dir;
  constexpr double kLevel = 0.02;  // -34 dBFS, 2.6 steps
  test_support::write_frames(dir / "clean.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                             damaged_sine(kLevel, 0, 0, 0));
  const std::string clean = convert_file(dir / "clean.wav", 22000).bytes;
  // On the sine's crest, where silence in its place is the most change.
  const std::vector<double> sine = damaged_sine(kLevel, 0, 0, 0);
  const auto crest = static_cast<std::size_t>(
      std::max_element(sine.begin() + 20000, sine.begin() + 20101) - sine.begin());
  for (const double bad : {kInfinity, -kInfinity}) {
    test_support::write_frames(dir / "bad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                               damaged_sine(kLevel, crest, 1, bad));
    const std::string bytes = convert_file(dir / "bad.wav", 22000).bytes;
    ASSERT_EQ(bytes.size(), clean.size());
    int most = 0;
    for (std::size_t i = SndHeader::kSize; i < clean.size(); ++i) {
      most = std::max(most, std::abs(static_cast<unsigned char>(bytes[i]) -
                                     static_cast<unsigned char>(clean[i])));
    }
    EXPECT_GE(most, 1) << bad;
    EXPECT_LE(most, 2) << bad;
  }
}

}  // namespace
}  // namespace sndconv
