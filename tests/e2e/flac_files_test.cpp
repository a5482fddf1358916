// FLAC at the edges of its format, made by libFLAC's encoder, converted by name and through a
// pipe alike: every depth and block size, a header's total missing or wrong, streams joined
// frame-wise with another rate or channel count, leading garbage, a damaged or cut frame. And
// joined streams of MP3 and FLAC whose rate changes: each part at its own pitch.

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "e2e/run_program.h"
#include "support/encoded_fixture.h"
#include "support/flac_fixture.h"
#include "support/sine_fit.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::encode_flac;
using test_support::Encoding;
using test_support::fit_sine;
using test_support::FlacEncoding;
using test_support::FlacStream;
using test_support::read_file;
using test_support::sine_frames;
using test_support::TempDirectory;
using test_support::write_encoded;
using test_support::write_file;

constexpr int kOutputRate = 22000;

std::int64_t output_length(std::int64_t frames, int rate) {
  return std::llround(static_cast<double>(frames) * kOutputRate / rate);
}

// `bytes` converted at 22000 Hz by name and through a pipe: the same output and the same
// words (the subject aside) on both roads; the output's samples and the warnings by name.
struct Conversion {
  int status = -1;
  std::string err;
  std::string samples;  // after the header
};

Conversion convert_both_ways(const fs::path& dir, const std::string& bytes) {
  write_file(dir / "in.flac", bytes);
  const ShellRun named = shell_in(dir, "$P -q -f -n in -r 22000 -o named.snd in.flac");
  const ShellRun piped = shell_in(dir, "cat in.flac | $P -q -f -n in -r 22000 -o piped.snd -");
  EXPECT_EQ(piped.status, named.status);
  std::string piped_err = piped.err;
  for (std::size_t at; (at = piped_err.find("sndconv: -: ")) != std::string::npos;) {
    piped_err.replace(at, 12, "sndconv: in.flac: ");
  }
  EXPECT_EQ(piped_err, named.err);
  Conversion conversion{named.status, named.err, {}};
  if (named.status == 0) {
    const std::string output = read_file(dir / "named.snd");
    EXPECT_TRUE(read_file(dir / "piped.snd") == output);
    conversion.samples = output.substr(std::min<std::size_t>(44, output.size()));
  }
  return conversion;
}

// A tone whose every frame is sound (no frame of it digital silence).
std::vector<float> tone(int rate, unsigned channels, double seconds, double hz = 440) {
  return sine_frames(rate, static_cast<int>(channels), seconds, hz, 0.5);
}

std::string pseudo_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::uint32_t seed = 2027;
  for (char& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

TEST(FlacFiles, EveryFormOfTheStreamConvertsWholeByNameAndThroughAPipe) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t samples;  // the output's
    const char* words;     // a warning's words, or none
  };
  std::vector<Case> cases;
  for (const unsigned bits : {4U, 8U, 12U, 16U, 20U, 24U, 32U}) {
    cases.push_back({"a depth", encode_flac({bits, 44100, 2, 4096}, tone(44100, 2, 0.5)).bytes,
                     11000, nullptr});
  }
  for (const unsigned block : {16U, 192U, 4608U, 32768U, 65535U}) {
    cases.push_back({"a block size",
                     encode_flac({16, 44100, 1, block}, tone(44100, 1, 1.6)).bytes,
                     output_length(70560, 44100), nullptr});
  }
  cases.push_back(
      {"a variable block size",
       test_support::encode_variable_flac({16, 44100, 2}, tone(44100, 2, 1.6),
                                          {{4096, 3}, {16, 5}, {192, 7}, {4608, 4}, {1152, 40}})
           .bytes,
       output_length(70560, 44100), nullptr});
  cases.push_back({"no total", encode_flac({16, 44100, 1, 4096, 0}, tone(44100, 1, 1)).bytes,
                   22000, nullptr});
  cases.push_back({"a total too small",
                   encode_flac({16, 44100, 1, 4096, 1000}, tone(44100, 1, 1)).bytes, 22000,
                   nullptr});
  // As a file that lost its end: all of it converted, and the shortfall told.
  cases.push_back({"a total too large",
                   encode_flac({16, 44100, 1, 4096, 441000}, tone(44100, 1, 1)).bytes, 22000,
                   "input ends early: 1.00 s of 10.00 s converted"});
  const FlacStream mono = encode_flac({16, 22050, 1, 1024}, tone(22050, 1, 1));
  const FlacStream stereo = encode_flac({24, 22050, 2, 4096}, tone(22050, 2, 1, 660));
  cases.push_back({"channels changed", mono.bytes + stereo.frame_bytes(), 44000,
                   "its channels change from 1 to 2 at 1.00 s"});
  const FlacStream low = encode_flac({16, 8000, 1, 1152}, tone(8000, 1, 1));
  const FlacStream high = encode_flac({16, 44100, 2, 4096}, tone(44100, 2, 1));
  cases.push_back({"the rate changed", low.bytes + high.frame_bytes(), 44000,
                   "its rate changes from 8000 to 44100 Hz at 1.00 s; each part is converted "
                   "from its own rate"});
  const FlacStream whole = encode_flac({16, 44100, 1, 4096}, tone(44100, 1, 1));
  cases.push_back({"1 KB of garbage first", pseudo_random_bytes(1024) + whole.bytes, 22000,
                   nullptr});
  const auto middle = [&](std::size_t frame) {
    return (whole.frames[frame] + whole.frame_end(frame)) / 2;
  };
  std::string flipped = whole.bytes;
  flipped[middle(4)] = static_cast<char>(flipped[middle(4)] ^ 0x20);
  cases.push_back({"a frame's CRC fails", flipped, 22000, "damaged frames skipped: "});
  std::string cut = whole.bytes;
  cut.erase(middle(6), whole.frame_end(6) - middle(6));
  cases.push_back({"a frame cut", cut, 22000, "damaged frames skipped: "});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const Conversion conversion = convert_both_ways(dir.path(), c.bytes);
    ASSERT_EQ(conversion.status, 0) << conversion.err;
    EXPECT_EQ(static_cast<std::int64_t>(conversion.samples.size()), c.samples);
    if (c.words == nullptr) {
      EXPECT_EQ(conversion.err, "");
    } else {
      EXPECT_NE(conversion.err.find(c.words), std::string::npos) << conversion.err;
      // One warning, once.
      EXPECT_EQ(conversion.err.find("warning"), conversion.err.rfind("warning")) << conversion.err;
    }
    // The damaged frames' silence, told in whole frames of 4096 samples.
    int frames = 0;
    double seconds = 0;
    if (std::sscanf(conversion.err.c_str(),
                    "sndconv: in.flac: warning: %d damaged frames skipped: %lf s of silence in "
                    "their place",
                    &frames, &seconds) == 2) {
      EXPECT_GE(frames, 1);
      EXPECT_NEAR(seconds, frames * 4096 / 44100.0, 0.005);
    }
  }
}

TEST(FlacFiles, AStreamOfWhichNoFrameDecodesIsRefused) {
  const FlacStream stream = encode_flac({16, 44100, 1, 4096}, tone(44100, 1, 0.5));
  std::string damaged = stream.bytes;
  for (std::size_t frame = 0; frame < stream.frames.size(); ++frame) {
    const std::size_t at = (stream.frames[frame] + stream.frame_end(frame)) / 2;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
  }
  TempDirectory dir;
  const Conversion conversion = convert_both_ways(dir.path(), damaged);
  EXPECT_EQ(conversion.status, 1);
  EXPECT_NE(conversion.err.find("libFLAC: no frame of it decodes"), std::string::npos)
      << conversion.err;
}

// The output's samples as levels, (byte − 128) / 128, from `first` to `last`.
std::vector<double> levels(const std::string& samples, std::size_t first, std::size_t last) {
  std::vector<double> out;
  for (std::size_t i = first; i < last && i < samples.size(); ++i) {
    out.push_back((static_cast<unsigned char>(samples[i]) - 128.0) / 128.0);
  }
  return out;
}

// 1 s of 440 Hz at 8000 Hz, then 1 s at 44100 Hz, joined as a user's `cat` joins them: each
// second at its own pitch, the output as long as the two seconds are to the sample (each MP3
// file's own header frame, its encoder's delay and its padding left out at the join as at the
// ends). Two MP3 files of one rate joined are one part, as long as both; so are Ogg files
// joined, which libsndfile alone would read only the first of.
TEST(FlacFiles, AJoinedStreamWhoseRateChangesKeepsEachPartsPitch) {
  TempDirectory dir;
  write_encoded((dir / "a.mp3").string(),
                Encoding{"mp3", "libmp3lame", 8000, 1, false, false, true},
                sine_frames(8000, 1, 1.0));
  write_encoded((dir / "b.mp3").string(),
                Encoding{"mp3", "libmp3lame", 44100, 1, false, false, true},
                sine_frames(44100, 1, 1.0));
  write_file(dir / "ab.mp3", read_file(dir / "a.mp3") + read_file(dir / "b.mp3"));
  write_file(dir / "bb.mp3", read_file(dir / "b.mp3") + read_file(dir / "b.mp3"));
  // The first file ends in an ID3v1 tag, which the stream's next packet begins with.
  const std::string id3v1 = "TAG" + std::string(125, ' ');
  write_file(dir / "tagged.mp3", read_file(dir / "a.mp3") + id3v1 + read_file(dir / "b.mp3"));
  // Ogg files joined are chained streams, each read by a decoder of its own.
  test_support::write_frames(dir / "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1,
                             sine_frames(8000, 1, 1.0));
  test_support::write_frames(dir / "b.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1,
                             sine_frames(44100, 1, 1.0));
  write_file(dir / "ab.ogg", read_file(dir / "a.ogg") + read_file(dir / "b.ogg"));
  test_support::write_frames(dir / "o.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1,
                             sine_frames(48000, 1, 1.0));
  write_file(dir / "oo.opus", read_file(dir / "o.opus") + read_file(dir / "o.opus"));
  const FlacStream low = encode_flac({16, 8000, 1, 1152}, sine_frames(8000, 1, 1.0));
  const FlacStream high = encode_flac({16, 44100, 1, 4096}, sine_frames(44100, 1, 1.0));
  write_file(dir / "ab.flac", low.bytes + high.frame_bytes());
  struct Case {
    const char* file;
    const char* words;  // the warning, or none
  };
  const std::string change =
      "warning: its rate changes from 8000 to 44100 Hz at 1.00 s; each part is converted from "
      "its own rate\n";
  for (const Case c : {Case{"ab.flac", change.c_str()}, Case{"ab.mp3", change.c_str()},
                       Case{"tagged.mp3", change.c_str()}, Case{"bb.mp3", nullptr},
                       Case{"ab.ogg", change.c_str()}, Case{"oo.opus", nullptr}}) {
    SCOPED_TRACE(c.file);
    const std::string file = c.file;
    for (const bool piped : {false, true}) {
      const std::string road = piped ? "cat " + file + " | $P -q -f -r 22000 -o out.snd -"
                                     : "$P -q -f -r 22000 -o out.snd " + file;
      const ShellRun run = shell_in(dir.path(), road);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, c.words == nullptr
                             ? std::string()
                             : "sndconv: " + (piped ? std::string("-") : file) + ": " + c.words);
      const std::string samples = read_file(dir / "out.snd").substr(44);
      EXPECT_NEAR(static_cast<double>(samples.size()), 44000, 1) << road;
      // No gap at the join or the ends: a file's delay or padding left in is a few
      // milliseconds of silence.
      for (std::size_t start = 0; start + 100 <= samples.size(); start += 50) {
        double peak = 0;
        for (const double level : levels(samples, start, start + 100)) {
          peak = std::max(peak, std::abs(level));
        }
        ASSERT_GT(peak, 0.25) << road << ": quiet from output sample " << start;
      }
      // Each second's middle, away from the join and the codec's edges.
      for (const std::size_t start : {3000U, 29000U}) {
        const auto fit = fit_sine(levels(samples, start, start + 14000), 440, kOutputRate);
        EXPECT_NEAR(fit.frequency, 440, 440 * 0.005) << "from " << start;
        EXPECT_GT(fit.snr_db, 25) << "from " << start;
      }
    }
  }
}

// A file joined behind another without a header frame that says its length (here, its tag
// spoilt) is a stream that says nothing of it: none of it is lost to the first file's end.
TEST(FlacFiles, AJoinedMp3WithoutItsHeaderFrameIsKeptWhole) {
  TempDirectory dir;
  write_encoded((dir / "a.mp3").string(),
                Encoding{"mp3", "libmp3lame", 8000, 1, false, false, true},
                sine_frames(8000, 1, 1.0));
  write_encoded((dir / "b.mp3").string(),
                Encoding{"mp3", "libmp3lame", 44100, 1, false, false, true},
                sine_frames(44100, 1, 1.0));
  std::string second = read_file(dir / "b.mp3");
  const std::size_t tag = second.find("Info");
  ASSERT_NE(tag, std::string::npos);
  second.replace(tag, 4, "Junk");
  write_file(dir / "ab.mp3", read_file(dir / "a.mp3") + second);
  const ShellRun run = shell_in(dir.path(), "$P -q -f -r 22000 -o out.snd ab.mp3");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string samples = read_file(dir / "out.snd").substr(44);
  // The first second exact, the second whole with its delays and padding.
  EXPECT_GE(samples.size(), 44000U);
  EXPECT_LE(samples.size(), 44000U + 2000);
  const auto fit = fit_sine(levels(samples, 29000, 43000), 440, kOutputRate);
  EXPECT_NEAR(fit.frequency, 440, 440 * 0.005);
  EXPECT_GT(fit.snr_db, 25);
}

}  // namespace
}  // namespace sndconv::e2e
