/*
 * Builds sound files from snd_header_bytes plus raw samples and reads them back through the
 * parser, the info line, open_snd_file and export_wav. Tests that write files do so in a temporary
 * directory. An exported WAV is checked with libsndfile or by searching its bytes, so the exporter
 * is not judged by its own code.
 */
#include "cli/snd_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/file_failure.h"
#include "cli/sound_fixtures.h"
#include "convert/snd_format.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::cli {
namespace {

using test_support::TempDirectory;
using test_support::write_file;

TEST(SndFile, HeaderFieldsAreReadBack) {
  const auto fields = parse_snd_header(snd_header_bytes("voice", 22000, 79640));
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->name, "voice");
  EXPECT_EQ(fields->rate, 22000);
  // The field holds one more than the count passed in: 79640 gives 79641, and -5 below gives -4.
  EXPECT_EQ(fields->length_field, 79641);
  // Full ten-byte names, negative rates and lengths are what the dialogue can write.
  const auto odd = parse_snd_header(snd_header_bytes("0123456789", -2, -5));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->name, "0123456789");
  EXPECT_EQ(odd->rate, -2);
  EXPECT_EQ(odd->length_field, -4);
}

TEST(SndFile, OtherBytesAreNotASndFile) {
  std::string header = snd_header_bytes("x", 11000, 0);
  EXPECT_FALSE(parse_snd_header(header.substr(0, 43)));
  // Each bad header is a fresh copy with one byte changed, so the refusal can be laid to that
  // byte.
  std::string wrong_lead = header;
  wrong_lead[0] = 'R';
  EXPECT_FALSE(parse_snd_header(wrong_lead));
  std::string wrong_marker = header;
  wrong_marker[17] = 1;
  EXPECT_FALSE(parse_snd_header(wrong_marker));
}

TEST(SndFile, InfoLineNamesEveryField) {
  SndFields fields{"voice", 22000, 79641};
  // 79640 bytes at 22000 a second make 3.62 s. The length field is printed as stored, without a
  // thousands comma.
  EXPECT_EQ(describe_snd("voice.snd", fields, 79640),
            "voice.snd: name \"voice\", 22000 Hz, length field 79641, 79,640 sample bytes, "
            "3.62 s");
  fields.name = "\x82\x01";  // PC codes shown as their glyphs
  // A rate of 0 leaves nothing to divide by, so words take the place of the seconds.
  fields.rate = 0;
  EXPECT_EQ(describe_snd("x.snd", fields, 3),
            "x.snd: name \"\xC3\xA9\xE2\x98\xBA\", 0 Hz, length field 79641, 3 sample bytes, "
            "no duration at that rate");
}

TEST(SndFile, ExportedWavHoldsTheSameSamplesAndRate) {
  TempDirectory dir;
  std::string samples;
  // 7 shares no factor with 256, so the bytes pass through all 256 values before they repeat, and
  // a sample lost or moved shows up in the comparison.
  for (int i = 0; i < 70000; ++i) samples.push_back(static_cast<char>(i * 7));
  write_file(dir / "in.snd",
             snd_header_bytes("in", 11000, static_cast<double>(samples.size())) + samples);
  const ConversionResult result = export_wav({dir / "in.snd", dir / "in.wav", "", {}, false});
  EXPECT_EQ(result.sample_bytes, samples.size());

  SF_INFO info{};
  SNDFILE* file = sf_open((dir / "in.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 11000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  // The ten spare places let a file with too many samples be noticed: the read would return more
  // than was written.
  std::vector<short> back(samples.size() + 10);
  ASSERT_EQ(sf_read_short(file, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // libsndfile gives 8-bit samples back as shorts centred on 0: byte 0 reads as -32768, 128 as 0
    // and 255 as 32512.
    ASSERT_EQ(back[i], (static_cast<unsigned char>(samples[i]) - 128) * 256) << i;
  }
}

TEST(SndFile, ExportRefusesWhatIsNoSndFileOrHasNoRate) {
  TempDirectory dir;
  write_file(dir / "plain.snd", "not a header at all, but long enough to be one......");
  // This header is well formed, so the export gets as far as the rate before it fails.
  write_file(dir / "zero.snd", snd_header_bytes("z", 0, 0));
  const std::pair<std::string, std::string> cases[] = {
      {"plain.snd", "not a DeskMate sound file"},
      {"zero.snd", "its rate field (0) is no rate a WAV file can have"},
      {"missing.snd", "No such file or directory"},
  };
  for (const auto& [name, reason] : cases) {
    try {
      export_wav({dir / name, dir / "out.wav", "", {}, false});
      ADD_FAILURE() << name;
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.what(), reason);
    }
    // A refused export leaves no output behind, which also gives the next case a clean start under
    // the same name.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
  }
}

// A pipe (cat x.snd | sndconv --info /dev/stdin) has no size to seek to and can be read only
// once: its samples are counted as they are read, and an export reads it a single time.
TEST(SndFile, APipeIsReadOnceAndItsSamplesCounted) {
  TempDirectory dir;
  const std::string samples("\x01\x80\xFF", 3);
  const std::string snd = snd_header_bytes("p", 11000, 3) + samples;
  for (const bool export_it : {false, true}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], snd.data(), snd.size()), static_cast<ssize_t>(snd.size()));
    // With the write end still open, the reader would wait for more instead of seeing the end of
    // the file.
    close(ends[1]);
    // This path opens the pipe by name, so ends[0] has to stay open until the reading is done.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    if (export_it) {
      const ConversionResult result = export_wav({path, dir / "p.wav", "", {}, false});
      EXPECT_EQ(result.sample_bytes, 3U);
      // The chunk's length, 3, is stored low byte first. The explicit 8 keeps the zero bytes, at
      // which a plain C string would end.
      const std::string data_chunk = std::string("data\x03\0\0\0", 8) + samples;
      EXPECT_NE(test_support::read_file(dir / "p.wav").find(data_chunk), std::string::npos);
    } else {
      const SndFile info = open_snd_file(path);
      EXPECT_EQ(info.fields.rate, 11000);
      EXPECT_EQ(info.sample_bytes, 3U);
    }
    close(ends[0]);
  }
}

}  // namespace
}  // namespace sndconv::cli
