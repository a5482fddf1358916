// A .snd file read back: its header's fields, and its samples exported as a WAV file.

#include "convert/sound_to_wav.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/snd_header.h"
#include "failure/stop_check.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"
#include "support/temp_directory.h"
#include "support/wav_data.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::MemorySink;
using test_support::MemorySource;
using test_support::NeverStop;

// The program's reader takes back what its writer wrote.
TEST(SndReading, HeaderFieldsAreReadBack) {
  struct Case {
    std::string name;
    double rate;
    double length_value;
  };
  // Full ten-byte names, negative rates and lengths are what the dialogue can write; they are
  // read back as the unsigned fields the form has. A length beyond a float's 24 bits comes
  // back exact.
  const Case cases[] = {{"voice", 22000, 79640}, {"0123456789", -2, -5}, {"l", 22000, 2147483645}};
  for (const Case& c : cases) {
    MemorySource source(snd_header_bytes(c.name, c.rate, c.length_value));
    const SndContents file = read_snd_contents(source);
    EXPECT_TRUE(is_plain_sound_file(file)) << c.name;
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.rate, static_cast<std::uint16_t>(static_cast<int>(c.rate))) << c.name;
    ASSERT_EQ(file.notes.size(), 1U) << c.name;
    EXPECT_EQ(file.notes[0].length_field,
              static_cast<std::uint32_t>(static_cast<std::int32_t>(c.length_value + 1)))
        << c.name;
  }
}

TEST(SndReading, OtherBytesAreNotASndFile) {
  const std::string header = snd_header_bytes("x", 11000, 0);
  std::string wrong_lead = header;
  wrong_lead[0] = 'R';
  MemorySource other(wrong_lead);
  try {
    read_snd_contents(other);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::NotSnd);
  }

  // A header cut short is a sound file that cannot be read.
  MemorySource short_one(header.substr(0, 43));
  try {
    read_snd_contents(short_one);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::SndCutShort);
  }
}

TEST(SndReading, SampleBytesAreWhatFollowsTheHeader) {
  MemorySource source(snd_header_bytes("p", 11000, 99) + "abc");
  const SndContents file = read_snd_contents(source);
  EXPECT_TRUE(is_plain_sound_file(file));
  EXPECT_EQ(file.rate, 11000);
  ASSERT_EQ(file.notes.size(), 1U);
  EXPECT_EQ(file.notes[0].length_field, 100);  // the field, whatever follows
  EXPECT_EQ(file.notes[0].data_offset, 44U);
  EXPECT_EQ(file.notes[0].data_bytes, 3U);
}

TEST(SndReading, ExportedWavHoldsTheSameSamplesAndRate) {
  std::string samples;
  for (int i = 0; i < 70000; ++i) samples.push_back(static_cast<char>(i * 7));
  MemorySource source(snd_header_bytes("in", 11000, static_cast<double>(samples.size())) +
                      samples);
  MemorySink sink;
  NeverStop go_on;
  const std::vector<SampleRange> sounds = exportable_sounds(read_snd_contents(source));
  ASSERT_EQ(sounds.size(), 1U);
  const JobResult result = export_wav(source, sounds[0], sink, go_on);
  EXPECT_EQ(result.sample_bytes, samples.size());
  EXPECT_EQ(result.rate, 11000);
  EXPECT_TRUE(sink.closed);

  // Read back by the library from a real file.
  test_support::TempDirectory dir;
  test_support::write_file(dir / "in.wav", sink.bytes);
  SF_INFO info{};
  SNDFILE* file = sf_open((dir / "in.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 11000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(samples.size()));
  std::vector<short> back(samples.size() + 10);
  ASSERT_EQ(sf_read_short(file, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(back[i], (static_cast<unsigned char>(samples[i]) - 128) * 256) << i;
  }
}

TEST(SndReading, ExportRefusesWhatIsNoSndFileOrHasNoRate) {
  const std::pair<std::string, FailureKind> cases[] = {
      {"not a header at all, but long enough to be one......", FailureKind::NotSnd},
      {snd_header_bytes("z", 0, 0), FailureKind::RateFieldInvalid},
  };
  for (const auto& [bytes, kind] : cases) {
    MemorySource source(bytes);
    try {
      exportable_sounds(read_snd_contents(source));
      ADD_FAILURE() << bytes;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), kind);
    }
  }
  // Given a rate of 0 all the same, the export writes nothing.
  MemorySource source(snd_header_bytes("z", 0, 0) + "abc");
  MemorySink sink;
  NeverStop go_on;
  EXPECT_THROW(export_wav(source, {44, 3, 0}, sink, go_on), Failure);
  EXPECT_TRUE(sink.bytes.empty());
}

// Only the range asked for goes into the WAV, wherever it is in the file.
TEST(SndReading, ExportTakesItsRangeOnly) {
  const std::string file = std::string(100, 'x') + test_support::sample_pattern(70000, 4) + "tail";
  MemorySource source(file);
  MemorySink sink;
  NeverStop go_on;
  const JobResult result = export_wav(source, {100, 70000, 5500}, sink, go_on);
  EXPECT_EQ(result.sample_bytes, 70000U);
  const auto wav = test_support::read_wav_data(sink.bytes);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->rate, 5500);
  EXPECT_EQ(wav->samples, test_support::sample_pattern(70000, 4));
  // A source that ends early ends the samples there.
  MemorySource short_one(file.substr(0, 150));
  MemorySink short_sink;
  EXPECT_EQ(export_wav(short_one, {100, 70000, 5500}, short_sink, go_on).sample_bytes, 50U);
}

}  // namespace
}  // namespace sndconv
