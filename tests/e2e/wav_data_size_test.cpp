// A WAV whose data chunk says 0 bytes: read to the end of the file where samples follow it and
// no other chunk does (what a recorder that never wrote the size leaves), with one warning, by
// name and through a pipe alike; an empty sound where another chunk follows it.

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "e2e/dialogue.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

using test_support::little_endian;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// A PCM WAV of `seconds` of a tone whose data chunk's size field says 0, `after` behind it.
std::string wav_of_size_zero(int channels, int rate, int bits, double seconds,
                             const std::string& after) {
  const int width = bits / 8;
  std::string fmt = little_endian(1, 2) + little_endian(static_cast<std::uint32_t>(channels), 2) +
                    little_endian(static_cast<std::uint32_t>(rate), 4) +
                    little_endian(static_cast<std::uint32_t>(rate * channels * width), 4) +
                    little_endian(static_cast<std::uint32_t>(channels * width), 2) +
                    little_endian(static_cast<std::uint32_t>(bits), 2);
  std::string samples;
  const auto frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames * channels; ++i) {
    const double value = 0.5 * std::sin(2 * M_PI * 440 * (i / channels) / rate);
    if (bits == 8) {
      samples.push_back(static_cast<char>(std::lround(128 + 127 * value)));
    } else {
      samples += little_endian(static_cast<std::uint16_t>(std::lround(32767 * value)), 2);
    }
  }
  const std::string body = "WAVE" + ("fmt " + little_endian(16, 4) + fmt) + "data" +
                           little_endian(0, 4) + (after.empty() ? samples : after);
  return "RIFF" + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(WavDataSize, ASizeOfZeroOfTheLastChunkIsReadToTheEndWithAWarning) {
  struct Case {
    const char* name;
    std::string wav;
    std::size_t samples;  // of the output
  };
  const Case cases[] = {
      // 8-bit mono at a player's rate: its bytes are copied.
      {"8-bit mono", wav_of_size_zero(1, 11000, 8, 1.0, ""), 11000},
      {"16-bit stereo", wav_of_size_zero(2, 44100, 16, 1.0, ""), 22000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    write_file(dir / "in.wav", c.wav);
    const char* roads[] = {"$P -q -f -n in -o out.snd in.wav",
                           "cat in.wav | $P -q -f -n in -o out.snd -"};
    std::string first;
    for (const char* road : roads) {
      SCOPED_TRACE(road);
      const ShellRun run = shell_in(dir.path(), road);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.err.find("warning: its data size is 0: read to the end, 1.00 s\n"),
                std::string::npos)
          << run.err;
      const std::string output = read_file(dir / "out.snd");
      EXPECT_EQ(output.size(), 44 + c.samples);
      if (first.empty()) first = output;
      EXPECT_TRUE(output == first);
    }
  }
}

TEST(WavDataSize, ASizeOfZeroWithAChunkAfterItIsAnEmptySound) {
  TempDirectory dir;
  const std::string list = "LIST" + little_endian(12, 4) + "INFOISFT" + little_endian(0, 4);
  write_file(dir / "in.wav", wav_of_size_zero(1, 22050, 16, 1.0, list));
  for (const char* road : {"$P -q -f -o out.snd in.wav", "cat in.wav | $P -q -f -o out.snd -"}) {
    SCOPED_TRACE(road);
    const ShellRun run = shell_in(dir.path(), road);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / "out.snd").size(), 44U);
  }
}

}  // namespace
}  // namespace sndconv::e2e
