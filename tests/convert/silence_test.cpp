// Digital silence stays silent: exact zeros for longer than the resampler's filter come out as
// the midpoint with no dither, and the dither comes back with the sound, with no click.

#include "convert/silence_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/quantiser.h"
#include "convert/snd_format.h"
#include "convert/sound_fixtures.h"
#include "convert/sound_measures.h"
#include "support/snd_bytes.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

struct Gated {
  std::vector<float> samples;
  std::vector<std::uint8_t> silent;
};

// `samples` through a gate in blocks of `block`.
Gated gate_in_blocks(const std::vector<float>& samples, std::size_t block) {
  SilenceGate gate;
  Gated gated;
  for (std::size_t at = 0; at < samples.size(); at += block) {
    gate.take(samples.data() + at, std::min(block, samples.size() - at), gated.samples,
              gated.silent);
  }
  gate.finish(gated.samples, gated.silent);
  return gated;
}

TEST(SilenceGate, OnlyAQuietRunLongerThanTheFilterIsSilence) {
  constexpr std::size_t kRun = SilenceGate::kShortestSilence;
  std::vector<float> samples;
  samples.insert(samples.end(), kRun - 1, 0.0F);  // too short: dithered
  samples.push_back(0.5F);
  samples.insert(samples.end(), kRun, SilenceGate::kQuietest / 2);  // long enough
  samples.push_back(-SilenceGate::kQuietest * 2);                   // no longer quiet
  samples.insert(samples.end(), 3 * kRun, 0.0F);
  samples.push_back(0.25F);
  samples.insert(samples.end(), 5, 0.0F);  // held at the end, given back as sound
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, samples.size()}) {
    const Gated gated = gate_in_blocks(samples, block);
    ASSERT_EQ(gated.samples, samples) << block;  // the same samples, in order
    std::vector<std::uint8_t> expected(samples.size(), 0);
    std::fill_n(expected.begin() + kRun, kRun, 1);
    std::fill_n(expected.begin() + 2 * kRun + 1, 3 * kRun, 1);
    EXPECT_EQ(gated.silent, expected) << block;
  }
}

TEST(Quantiser, SilentSamplesAreTheMidpointAndTheOthersKeepTheirNoise) {
  std::vector<float> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<float>(0.3 * std::sin(i * 0.05)));
  std::vector<std::uint8_t> silent(samples.size(), 0);
  std::fill(silent.begin() + 200, silent.begin() + 600, 1);
  std::string plain;
  std::string gated;
  Quantiser().quantise(samples.data(), samples.size(), plain);
  Quantiser().quantise(samples.data(), silent.data(), samples.size(), gated);
  ASSERT_EQ(gated.size(), plain.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (silent[i] != 0) {
      EXPECT_EQ(static_cast<unsigned char>(gated[i]), 128) << i;
    } else {
      EXPECT_EQ(gated[i], plain[i]) << i;
    }
  }
}

// The .snd file's sample bytes.
std::vector<int> sample_bytes(const std::string& snd) {
  std::vector<int> bytes;
  for (std::size_t i = SndHeader::kSize; i < snd.size(); ++i) {
    bytes.push_back(static_cast<unsigned char>(snd[i]));
  }
  return bytes;
}

// At each end of a run of silence (128 for longer than the gate's shortest), the byte next
// to it lies within one step of 128: the dither goes and comes back with no click.
void expect_no_click(const std::vector<int>& bytes, const std::string& label) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] == 128) ++end;
    if (end - at >= SilenceGate::kShortestSilence) {
      if (at > 0) {
        EXPECT_LE(std::abs(bytes[at - 1] - 128), 1) << label << " before " << at;
      }
      if (end < bytes.size()) {
        EXPECT_LE(std::abs(bytes[end] - 128), 1) << label << " at " << end;
      }
    }
    at = end + 1;
  }
}

TEST(Silence, ZerosBeforeASineAreSilentAndTheToneComesInWithNoClick) {
  TempDirectory dir;
  std::vector<double> samples(44100, 0.0);  // a second of zeros
  for (int i = 0; i < 44100; ++i) samples.push_back(0.5 * std::sin(2 * M_PI * 440 * i / 44100));
  test::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples);
  const std::vector<int> bytes = sample_bytes(test::convert_file(dir / "in.wav", 22000).bytes);
  ASSERT_NEAR(static_cast<double>(bytes.size()), 44000, 2);
  for (std::size_t i = 0; i < 19800; ++i) ASSERT_EQ(bytes[i], 128) << i;  // 0.9 s
  expect_no_click(bytes, "zeros then a sine");
  // The sound is never taken for silence, not even where the sine crosses zero.
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = 22100; i < bytes.size(); ++i) {
    run = bytes[i] == 128 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 8U);
}

TEST(Silence, ASineFadingToZeroEndsInSilenceWithNoClick) {
  TempDirectory dir;
  std::vector<double> samples;
  // A second fading from half scale to nothing, then half a second of zeros; and the same
  // fading in after it.
  for (int i = 0; i < 44100; ++i) {
    samples.push_back(0.5 * (1 - i / 44100.0) * std::sin(2 * M_PI * 440 * i / 44100));
  }
  samples.insert(samples.end(), 22050, 0.0);
  for (int i = 0; i < 44100; ++i) {
    samples.push_back(0.5 * (i / 44100.0) * std::sin(2 * M_PI * 440 * i / 44100));
  }
  for (const int format : {SF_FORMAT_PCM_16, SF_FORMAT_FLOAT}) {
    test::write_frames(dir / "in.wav", SF_FORMAT_WAV | format, 44100, 1, samples);
    const std::vector<int> bytes = sample_bytes(test::convert_file(dir / "in.wav", 22000).bytes);
    const std::string label = format == SF_FORMAT_FLOAT ? "float" : "16-bit";
    // The pause in the middle is silent, but for the filter's reach at each end.
    for (std::size_t i = 22000 + 200; i < 33000 - 200; ++i) ASSERT_EQ(bytes[i], 128) << label << i;
    expect_no_click(bytes, label);
  }
}

// A pause at the very end too short to be silence is sound all the same: every sample of it
// reaches the output, and the header counts what is there.
TEST(Silence, AShortPauseAtTheEndIsKept) {
  TempDirectory dir;
  std::vector<double> samples;
  for (int i = 0; i < 11000; ++i) samples.push_back(0.5 * std::sin(2 * M_PI * 440 * i / 22000));
  samples.insert(samples.end(), 20, 0.0);
  test::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 1, samples);
  const std::string snd = test::convert_file(dir / "in.wav", 22000).bytes;
  const auto fields = test_support::snd_header_fields(snd);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(snd.size(), SndHeader::kSize + 11020);
  EXPECT_EQ(fields->length_field, 11021);
}

}  // namespace
}  // namespace sndconv
