// A .snd file read back: its header's fields, and its samples exported as a WAV file.

#include "convert/snd_reading.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/snd_format.h"
#include "ending/stop_check.h"
#include "support/memory_streams.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::MemorySink;
using test_support::MemorySource;

struct NeverStop final : StopCheck {
  int stop_status() override { return 0; }
};

TEST(SndReading, HeaderFieldsAreReadBack) {
  const auto fields = parse_snd_header(snd_header_bytes("voice", 22000, 79640));
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->name, "voice");
  EXPECT_EQ(fields->rate, 22000);
  EXPECT_EQ(fields->length_field, 79641);
  // Full ten-byte names, negative rates and lengths are what the dialogue can write.
  const auto odd = parse_snd_header(snd_header_bytes("0123456789", -2, -5));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->name, "0123456789");
  EXPECT_EQ(odd->rate, -2);
  EXPECT_EQ(odd->length_field, -4);
  // A length beyond a float's 24 bits comes back exact.
  const auto long_one = parse_snd_header(snd_header_bytes("l", 22000, 2147483645));
  ASSERT_TRUE(long_one.has_value());
  EXPECT_EQ(long_one->length_field, 2147483646);
}

TEST(SndReading, OtherBytesAreNotASndFile) {
  std::string header = snd_header_bytes("x", 11000, 0);
  EXPECT_FALSE(parse_snd_header(header.substr(0, 43)));
  std::string wrong_lead = header;
  wrong_lead[0] = 'R';
  EXPECT_FALSE(parse_snd_header(wrong_lead));
  std::string wrong_marker = header;
  wrong_marker[17] = 1;
  EXPECT_FALSE(parse_snd_header(wrong_marker));

  MemorySource short_one(header.substr(0, 43));
  try {
    read_snd_file(short_one);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::BadFileMode);
  }
}

TEST(SndReading, SampleBytesAreWhatFollowsTheHeader) {
  MemorySource source(snd_header_bytes("p", 11000, 99) + "abc");
  const SndFile file = read_snd_file(source);
  EXPECT_EQ(file.fields.rate, 11000);
  EXPECT_EQ(file.fields.length_field, 100);  // the field, whatever follows
  EXPECT_EQ(file.sample_bytes, 3U);
}

TEST(SndReading, ExportedWavHoldsTheSameSamplesAndRate) {
  std::string samples;
  for (int i = 0; i < 70000; ++i) samples.push_back(static_cast<char>(i * 7));
  MemorySource source(snd_header_bytes("in", 11000, static_cast<double>(samples.size())) +
                      samples);
  MemorySink sink;
  NeverStop go_on;
  const JobResult result = export_wav(source, sink, go_on);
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
  const std::pair<std::string, ErrorCode> cases[] = {
      {"not a header at all, but long enough to be one......", ErrorCode::BadFileMode},
      {snd_header_bytes("z", 0, 0), ErrorCode::IllegalFunctionCall},
      {snd_header_bytes("n", -11000, 0), ErrorCode::IllegalFunctionCall},
  };
  for (const auto& [bytes, code] : cases) {
    MemorySource source(bytes);
    MemorySink sink;
    NeverStop go_on;
    try {
      export_wav(source, sink, go_on);
      ADD_FAILURE() << bytes;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), code);
    }
    EXPECT_TRUE(sink.bytes.empty());
  }
}

}  // namespace
}  // namespace sndconv
