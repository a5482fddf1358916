// The real conversion on files of every kind the codec reads, measured: a sine must come out
// as that sine, at the right length, with no more noise than 8 bits with dither allow.

#include "convert/sound_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/player_rates.h"
#include "convert/snd_header.h"
#include "failure/stop_check.h"
#include "support/memory_streams.h"
#include "support/snd_bytes.h"
#include "support/sound_files.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::convert_file;
using test_support::fit_sine;
using test_support::InMemory;
using test_support::NeverStop;
using test_support::SineFile;
using test_support::SineFit;
using test_support::steady_part;
using test_support::TempDirectory;
using test_support::write_file;
using test_support::write_frames;

struct Converted {
  test_support::SndHeaderFields fields;
  std::vector<double> samples;  // (byte − 128) / 128
  SoundResult result;
};

Converted convert(const TempDirectory& dir, const SineFile& spec, const std::string& name,
                  std::optional<int> rate = std::nullopt) {
  write_sine(dir / name, spec);
  Converted converted;
  const InMemory in_memory = convert_file(dir / name, rate);
  converted.result = in_memory.result;
  const std::string& bytes = in_memory.bytes;
  const auto fields = test_support::snd_header_fields(bytes);
  EXPECT_TRUE(fields.has_value());
  if (fields) converted.fields = *fields;
  for (std::size_t i = SndHeader::kSize; i < bytes.size(); ++i) {
    converted.samples.push_back((static_cast<unsigned char>(bytes[i]) - 128.0) / 128.0);
  }
  return converted;
}

TEST(SoundConversion, SinesKeepTheirFrequencyLengthAndQuality) {
  struct Case {
    std::string label;
    SineFile spec;
    int out_rate;
  };
  const std::vector<Case> cases = {
      {"44100 16-bit stereo", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2.0, 1000, -1}, 22000},
      {"48000 24-bit mono", {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 2.0, 1000, -1}, 11000},
      {"8000 8-bit", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 2.0, 1000, -1}, 11000},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const Converted out = convert(dir, c.spec, "in.wav", c.out_rate);
    EXPECT_EQ(out.fields.rate, c.out_rate) << c.label;
    EXPECT_EQ(out.fields.name, "sine");
    EXPECT_EQ(out.fields.length_field, static_cast<std::int32_t>(out.samples.size()) + 1);
    const double expected_count = c.spec.seconds * c.spec.rate * c.out_rate / c.spec.rate;
    EXPECT_NEAR(static_cast<double>(out.samples.size()), expected_count, 2.0) << c.label;
    const SineFit fit = fit_sine(steady_part(out.samples), 1000, c.out_rate);
    EXPECT_NEAR(fit.frequency, 1000, 1.0) << c.label;  // within 0.1%
    EXPECT_GE(fit.snr_db, 42.0) << c.label;
    EXPECT_EQ(out.result.clipped, 0U) << c.label;
    RecordProperty(c.label + " SNR dB", std::to_string(fit.snr_db));
    std::printf("%s -> %d: SNR %.2f dB, %.4f Hz, %zu samples\n", c.label.c_str(), c.out_rate,
                fit.snr_db, fit.frequency, out.samples.size());
  }
}

TEST(SoundConversion, EveryFormatTheLibraryReadsIsConverted) {
  struct Case {
    std::string file;
    int format;
    int rate = 44100;
  };
  const std::vector<Case> cases = {
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
      {"sound.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"sound.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
      {"sound.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const Converted out = convert(dir, {c.format, c.rate, 2, 1.0, 1000, -6}, c.file);
    EXPECT_EQ(out.fields.rate, 22000) << c.file;
    EXPECT_NEAR(static_cast<double>(out.samples.size()), 22000, 2) << c.file;
    const SineFit fit = fit_sine(steady_part(out.samples), 1000, 22000);
    EXPECT_NEAR(fit.frequency, 1000, 1.0) << c.file;
    // Lossy Vorbis adds its own noise; 6 dB below full scale costs 5 dB of the 8 bits'.
    EXPECT_GE(fit.snr_db, 35.0) << c.file;
  }
}

// Files cut short: what is there is converted, and the result says how much of the whole
// that was, so that the front end can warn.
TEST(SoundConversion, AnInputCutShortIsConvertedAsFarAsItGoesAndSaysSo) {
  const std::pair<std::string, int> cases[] = {
      {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
  };
  for (const auto& [name, format] : cases) {
    TempDirectory dir;
    test_support::write_sine(dir / name, {format, 44100, 2, 2.0, 440, -6});
    const std::string whole = test_support::read_file(dir / name);
    write_file(dir / name, whole.substr(0, whole.size() / 2));
    const InMemory converted = convert_file(dir / name, 22000);
    const SoundResult& result = converted.result;
    // The WAV's data size is its length; a FLAC header's total is a hint only.
    EXPECT_EQ(result.expected_frames, name == "cut.wav" ? 88200 : 0) << name;
    EXPECT_EQ(result.length_hint, 88200) << name;
    EXPECT_GT(result.input_frames, 20000) << name;
    EXPECT_LT(result.input_frames, 66150) << name;
    EXPECT_EQ(converted.bytes.size(), SndHeader::kSize + result.sample_bytes) << name;
    // The FLAC decoder says why it stopped; the WAV is only short.
    EXPECT_EQ(result.decode_error.empty(), name == "cut.wav")
        << name << ": " << result.decode_error;
    EXPECT_NEAR(static_cast<double>(result.sample_bytes), result.input_frames / 44100.0 * 22000, 30)
        << name;
  }
}

TEST(SoundConversion, ChannelsAreMixedToTheirMeanAndClippingIsCounted) {
  TempDirectory dir;
  // Left and right in opposite phase: their mean is silence, their sum alone would not be.
  std::vector<double> opposite;
  for (int i = 0; i < 22000; ++i) {
    const double value = 0.5 * std::sin(2 * M_PI * 440 * i / 22000.0);
    opposite.push_back(value);
    opposite.push_back(-value);
  }
  write_frames(dir / "opposite.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 2, opposite);
  const std::string bytes = convert_file(dir / "opposite.wav", 22000).bytes;
  ASSERT_EQ(bytes.size(), SndHeader::kSize + 22000);
  for (std::size_t i = SndHeader::kSize; i < bytes.size(); ++i) {
    ASSERT_NEAR(static_cast<unsigned char>(bytes[i]), 128, 1) << i;  // the dither alone
  }

  // A float file beyond full scale keeps its size up to the quantiser, which clips what lies
  // beyond the bytes' range with its dither and counts it: a +6 dBFS sine's samples there.
  const Converted loud =
      convert(dir, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22000, 1, 0.5, 1000, 6}, "loud.wav", 22000);
  double beyond = 0;
  for (int i = 0; i < 11000; ++i) {
    if (std::fabs(std::pow(10.0, 6 / 20.0) * std::sin(2 * M_PI * 1000 * i / 22000)) > 1) ++beyond;
  }
  EXPECT_NEAR(static_cast<double>(loud.result.clipped), beyond, 0.02 * beyond);
  EXPECT_EQ(loud.result.infinite, 0U);
  EXPECT_EQ(loud.result.not_numbers, 0U);
}

TEST(SoundConversion, AFileTheCodecCannotReadFailsBeforeAnyOutput) {
  test_support::MemorySource source("plain bytes, no sound file");
  test_support::MemorySink sink;
  NeverStop go_on;
  try {
    convert_sound(source, sink, Job{"text.raw", "", "x", std::nullopt}, go_on);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::NotDecodable);
    EXPECT_FALSE(failure.detail().empty());  // the library's reason
  }
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(SoundConversion, DefaultRateIsTheSmallestAtOrAboveTheInputs) {
  const std::pair<int, int> cases[] = {{44100, 22000}, {22050, 22000}, {22000, 22000},
                                       {11025, 11000}, {11000, 11000}, {8000, 11000},
                                       {5500, 5500},   {4000, 5500},   {96000, 22000}};
  for (const auto& [input, output] : cases) EXPECT_EQ(default_rate_for(input), output) << input;
}

}  // namespace
}  // namespace sndconv
