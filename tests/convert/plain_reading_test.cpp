// The segments' own reading of their input: plain samples each reads by position on a helper
// thread, or blocks the reading thread decoded, made safe and mixed on the helpers; the sound
// made is the one the decoder's reading in order makes on one thread, for every width, both
// byte orders, channel counts whose frames are odd sizes, segments whose inputs start anywhere
// inside the blocks, and compressed input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/snd_header.h"
#include "convert/sound_conversion.h"
#include "convert/work_pool.h"
#include "support/encoded_fixture.h"
#include "support/flac_fixture.h"
#include "support/memory_streams.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::MemorySink;
using test_support::MemorySource;
using test_support::NeverStop;
using test_support::TempDirectory;

// Output samples a segment: more segments to the file below than are in flight at once (so
// that the memory of finished ones is used again), their inputs starting at odd frames.
constexpr std::int64_t kShortSegment = 1001;

struct Converted {
  std::string samples;
  SoundResult result;
  std::uint64_t read_by_position = 0;
};

// The file converted on `threads` threads, read by position where `by_position`.
Converted convert(const std::string& file, int threads, bool by_position,
                  const SoundSettings& settings = {}) {
  MemorySource source(file);
  source.by_position = by_position;
  MemorySink sink;
  NeverStop go_on;
  std::unique_ptr<WorkPool> pool;
  if (threads > 1) pool = std::make_unique<WorkPool>(threads - 1);
  Converted converted;
  converted.result = convert_sound(source, sink, Job{"in", "", "plain", 22000}, settings, go_on,
                                   nullptr, SegmentSpread{pool.get(), kShortSegment});
  converted.samples = sink.bytes.substr(SndHeader::kSize);
  converted.read_by_position = source.read_by_position;
  return converted;
}

// Two seconds of 44100 Hz: a tone and noise, other in each channel; for a float
// file also samples beyond full scale, NaNs and infinities here and there (near the joins
// too), which are counted once however the frames are shared out.
std::vector<double> test_frames(int channels, bool floats) {
  constexpr int kFrames = 88211;
  std::vector<double> frames;
  std::uint32_t noise = 7;
  for (int i = 0; i < kFrames; ++i) {
    for (int channel = 0; channel < channels; ++channel) {
      noise = noise * 1664525U + 1013904223U;
      double value = 0.5 * std::sin(2 * M_PI * (300 + 170 * channel) * i / 44100.0) +
                     0.2 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
      if (floats && i % 997 == channel) value = std::numeric_limits<double>::quiet_NaN();
      if (floats && i % 1499 == 3) value = std::numeric_limits<double>::infinity();
      if (floats && i % 701 == 5) value = 1.5;
      frames.push_back(value);
    }
  }
  return frames;
}

struct Case {
  const char* label;
  int format;
  int channels;
  std::size_t cut = 0;  // bytes taken off the file's end: its data ends inside a frame
};

TEST(PlainReading, EveryWidthOrderAndChannelCountMakesTheSoundOfTheDecodersReading) {
  const Case cases[] = {
      {"WAV u8, 3 channels", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 3},
      {"WAV 16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
      {"WAV 24-bit, 3 channels (9-byte frames)", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3},
      {"WAV 32-bit, 5 channels", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 5},
      {"WAV float mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
      {"WAV double stereo", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2},
      {"RIFX 16-bit (big-endian WAV)", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2},
      {"WAVEX 24-bit, 5 channels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 5},
      {"RF64 16-bit, 3 channels", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 3},
      {"W64 float, 3 channels", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 3},
      {"AIFF s8 stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2},
      {"AIFF 16-bit, 3 channels", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 3},
      {"AIFF 24-bit mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1},
      {"AIFC little-endian 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2},
      {"AIFC float, 3 channels", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 3},
      {"AU 32-bit stereo", SF_FORMAT_AU | SF_FORMAT_PCM_32, 2},
      {"AU double, 3 channels", SF_FORMAT_AU | SF_FORMAT_DOUBLE, 3},
      {"CAF 24-bit little-endian", SF_FORMAT_CAF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 3},
      {"CAF float big-endian", SF_FORMAT_CAF | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, 2},
      {"WAV 24-bit, 3 channels, cut inside its last frame", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 4},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    const bool floats = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ||
                        (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
    test_support::write_frames(dir / "in", c.format, 44100, c.channels,
                               test_frames(c.channels, floats));
    std::string file = test_support::read_file(dir / "in");
    file.resize(file.size() - c.cut);
    const Converted in_order = convert(file, 1, true);
    const Converted decoded = convert(file, 4, false);
    const Converted by_position = convert(file, 4, true);
    ASSERT_EQ(in_order.result.input_frames, c.cut == 0 ? 88211 : 88210) << c.label;
    EXPECT_EQ(decoded.read_by_position, 0U) << c.label;
    EXPECT_GT(by_position.read_by_position, 0U) << c.label;
    for (const Converted* other : {&decoded, &by_position}) {
      EXPECT_EQ(other->samples, in_order.samples) << c.label;
      EXPECT_EQ(other->result.input_frames, in_order.result.input_frames) << c.label;
      EXPECT_EQ(other->result.not_numbers, in_order.result.not_numbers) << c.label;
      EXPECT_EQ(other->result.infinite, in_order.result.infinite) << c.label;
      EXPECT_EQ(other->result.clipped, in_order.result.clipped) << c.label;
    }
    EXPECT_EQ(in_order.result.not_numbers > 0, floats) << c.label;
  }
}

TEST(PlainReading, NormMeasuresWhatEachSegmentReadItselfAsTheWholeRead) {
  TempDirectory dir;
  std::vector<double> frames = test_frames(3, true);
  // A few samples far above the rest: a lone peak, told from the levels of every segment.
  for (const std::size_t frame : {std::size_t{3001}, std::size_t{16003}}) {
    for (std::size_t channel = 0; channel < 3; ++channel) frames[frame * 3 + channel] = 60.0;
  }
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 3, frames);
  const std::string file = test_support::read_file(dir / "in.wav");
  const SoundSettings norm{-1.0, {}};
  const Converted in_order = convert(file, 1, true, norm);
  const Converted by_position = convert(file, 3, true, norm);
  EXPECT_GT(by_position.read_by_position, 0U);
  EXPECT_EQ(by_position.samples, in_order.samples);
  EXPECT_EQ(by_position.result.gain_db, in_order.result.gain_db);
  ASSERT_TRUE(in_order.result.lone_peak.has_value());
  ASSERT_TRUE(by_position.result.lone_peak.has_value());
  EXPECT_EQ(by_position.result.lone_peak->samples, in_order.result.lone_peak->samples);
  EXPECT_EQ(by_position.result.lone_peak->rest, in_order.result.lone_peak->rest);
  EXPECT_EQ(by_position.result.not_numbers, in_order.result.not_numbers);
}

// A serial decoder's blocks, handed to the segments as they come: the sound of one thread's.
TEST(PlainReading, CompressedInputsBlocksMakeTheSoundOfOneThread) {
  TempDirectory dir;
  std::vector<float> samples;
  for (const double value : test_frames(3, false)) samples.push_back(static_cast<float>(value / 2));
  test_support::FlacEncoding flac;
  flac.channels = 3;
  flac.bits = 24;
  const std::string flac_file = test_support::encode_flac(flac, samples).bytes;
  std::vector<float> stereo;
  for (const double value : test_frames(2, false)) stereo.push_back(static_cast<float>(value / 2));
  test_support::write_encoded((dir / "in.mp3").string(), {"mp3", "libmp3lame", 44100, 2}, stereo);
  for (const std::string& file : {flac_file, test_support::read_file(dir / "in.mp3")}) {
    const Converted in_order = convert(file, 1, true);
    const Converted on_helpers = convert(file, 4, true);
    EXPECT_GT(in_order.samples.size(), 44000U);
    EXPECT_EQ(on_helpers.read_by_position, 0U);
    EXPECT_EQ(on_helpers.samples, in_order.samples);
    EXPECT_EQ(on_helpers.result.input_frames, in_order.result.input_frames);
  }
}

}  // namespace
}  // namespace sndconv
