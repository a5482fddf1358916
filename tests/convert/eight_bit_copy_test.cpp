// An 8-bit mono input already at the output's rate: its samples are the .snd file's, byte for
// byte, with no resampling and no dither; anything else about it is converted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/snd_header.h"
#include "support/snd_bytes.h"
#include "support/sound_files.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

// Every byte value, in a pattern that is no sine, a second and more of it at 11000 Hz.
std::string unsigned_samples() {
  std::string bytes;
  for (int i = 0; i < 12000; ++i) bytes.push_back(static_cast<char>((i * 37 + i / 256) % 256));
  return bytes;
}

// `bytes` (unsigned, 128 the midpoint) as a file of `format` and `channels`, each sample on
// every channel. libsndfile is given them as 16-bit values, which it turns into 8-bit ones
// (and 24-bit) exactly; a float file as its own values.
void write_eight_bit(const std::filesystem::path& path, int format, int rate, int channels,
                     const std::string& bytes) {
  std::vector<short> samples;
  std::vector<float> floats;  // a float file's own values: libsndfile scales no float
  for (const char byte : bytes) {
    for (int channel = 0; channel < channels; ++channel) {
      samples.push_back(static_cast<short>((static_cast<unsigned char>(byte) - 128) * 256));
      floats.push_back(static_cast<float>(static_cast<unsigned char>(byte) - 128) / 128);
    }
  }
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
    test_support::write_frames(path, format, rate, channels, floats);
  } else {
    test_support::write_frames(path, format, rate, channels, samples);
  }
}

TEST(EightBitCopy, SamplesAtTheOutputRateAreTheSndFilesBytes) {
  const std::string samples = unsigned_samples();
  struct Case {
    std::string label;
    int format;
    std::optional<int> rate;
  };
  const std::vector<Case> cases = {
      {"unsigned WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11000},
      {"unsigned WAV, its rate the default", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, std::nullopt},
      {"signed AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 11000},
      {"signed CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_S8, 11000},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_eight_bit(dir / "in", c.format, 11000, 1, samples);
    const test_support::InMemory out = test_support::convert_file(dir / "in", c.rate);
    EXPECT_TRUE(out.result.copied) << c.label;
    EXPECT_EQ(out.result.rate, 11000) << c.label;
    ASSERT_EQ(out.bytes.size(), SndHeader::kSize + samples.size()) << c.label;
    // The whole string: one byte of difference fails it.
    EXPECT_TRUE(out.bytes.substr(SndHeader::kSize) == samples) << c.label;
    const auto fields = test_support::snd_header_fields(out.bytes);
    ASSERT_TRUE(fields) << c.label;
    EXPECT_EQ(fields->rate, 11000) << c.label;
    EXPECT_EQ(fields->length_field, static_cast<std::int32_t>(samples.size()) + 1) << c.label;
  }
}

TEST(EightBitCopy, AnythingElseIsConverted) {
  const std::string samples = unsigned_samples();
  struct Case {
    std::string label;
    int format;
    int channels;
    int rate;
    SoundSettings settings;
  };
  constexpr int kU8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  const std::vector<Case> cases = {
      {"another rate", kU8, 1, 11025, {}},
      {"--norm", kU8, 1, 11000, {-0.1, std::nullopt}},
      {"--gain", kU8, 1, 11000, {std::nullopt, -1.0}},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_eight_bit(dir / "in.wav", c.format, c.rate, c.channels, samples);
    const test_support::InMemory out =
        test_support::convert_file(dir / "in.wav", 11000, c.settings);
    EXPECT_FALSE(out.result.copied) << c.label;
    EXPECT_FALSE(out.bytes.substr(SndHeader::kSize) == samples) << c.label;
  }
}

// Sound on the 8-bit grid in another form, at the output's rate: converted, but with no
// dither to add, so its bytes come out as they went in.
TEST(EightBitCopy, SoundOnTheGridInAnyFormKeepsItsBytes) {
  const std::string samples = unsigned_samples();
  struct Case {
    std::string label;
    int format;
    int channels;
  };
  const std::vector<Case> cases = {
      {"8-bit stereo, left and right the same", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2},
      {"8-bit 5 channels", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 5},
      {"16 bits of 8-bit values", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
      {"24-bit stereo of 8-bit values", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
      {"float of 8-bit values", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_eight_bit(dir / "in.wav", c.format, 11000, c.channels, samples);
    const test_support::InMemory out = test_support::convert_file(dir / "in.wav", 11000);
    EXPECT_FALSE(out.result.copied) << c.label;
    ASSERT_EQ(out.bytes.size(), SndHeader::kSize + samples.size()) << c.label;
    EXPECT_TRUE(out.bytes.substr(SndHeader::kSize) == samples) << c.label;
  }
}

}  // namespace
}  // namespace sndconv
