// The program's conversion of unusual samples and levels, as the command line shows it: the
// one warning for samples that are no sound, --norm on a pipe as on a file, and an 8-bit file
// at the output rate copied through to the .snd file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"
#include "support/riff_wave.h"

namespace sndconv::e2e {
namespace {

using test_support::little_endian;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// A mono WAV file of `bits`-bit samples of format `tag` (1 PCM, 3 float), `data` their bytes.
std::string mono_wav(int tag, int bits, std::int32_t rate, const std::string& data) {
  return test_support::wave_file({.tag = tag, .rate = rate, .bits = bits}, data);
}

std::string float_wav(std::int32_t rate, const std::vector<float>& samples) {
  std::string data(samples.size() * sizeof(float), '\0');
  std::memcpy(data.data(), samples.data(), data.size());  // little-endian, as the host is
  return mono_wav(3, 32, rate, data);
}

// A sine of `hertz` (1000 Hz unless told) at `level_db` dBFS, 16-bit.
std::string sine_wav(std::int32_t rate, double seconds, double level_db, double hertz = 1000) {
  std::string data;
  const double amplitude = 32767 * std::pow(10.0, level_db / 20);
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
    const auto value =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / rate)));
    data += little_endian(static_cast<std::uint16_t>(value), 2);
  }
  return mono_wav(1, 16, rate, data);
}

RunResult run_args(const TempDirectory& dir, std::vector<std::string> args) {
  return run_program(dir.path(), "", {std::move(args), {}});
}

TEST(SoundLevels, SamplesThatAreNoSoundGetOneWarningInWordsThatAgree) {
  TempDirectory dir;
  std::vector<float> samples(22000, 0.25F);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    std::string file;
    std::vector<std::pair<std::size_t, float>> bad;
    std::string warning;  // "" for none
  };
  const std::vector<Case> cases = {
      {"clean.wav", {}, ""},
      {"one.wav", {{100, nan}}, "1 sample was not a number and became silence"},
      {"many.wav",
       {{100, nan}, {200, nan}, {300, -infinity}},
       "2 samples were not numbers and became silence; "
       "1 sample was infinite or beyond +120 dBFS and became silence"},
      {"infinite.wav",
       {{100, 1e30F}, {200, infinity}},
       "2 samples were infinite or beyond +120 dBFS and became silence"},
  };
  for (const Case& c : cases) {
    std::vector<float> damaged = samples;
    for (const auto& [at, value] : c.bad) damaged[at] = value;
    write_file(dir / c.file, float_wav(22000, damaged));
    const RunResult run = run_args(dir, {c.file});
    EXPECT_EQ(run.status, 0) << c.file;
    EXPECT_EQ(run.err,
              c.warning.empty() ? "" : "sndconv: " + c.file + ": warning: " + c.warning + "\n")
        << c.file;
  }
}

// `bytes` as standard input through a pipe that a process of its own writes.
std::function<void()> piped_input(const std::string& bytes) {
  return [bytes] {
    int ends[2];
    if (pipe(ends) != 0) _exit(122);
    if (fork() == 0) {
      close(ends[0]);
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t wrote = write(ends[1], bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) _exit(1);
        done += static_cast<std::size_t>(wrote);
      }
      _exit(0);
    }
    close(ends[1]);
    dup2(ends[0], 0);
    close(ends[0]);
  };
}

// -v's peak is the level the gain made, before the dither: a sine whose crests fall on
// output samples (550 Hz at 22000 Hz) reads as its own level, beyond full scale too, with the
// clipped samples counted.
TEST(SoundLevels, VerboseTellsTheLevelMadeBeforeTheDither) {
  TempDirectory dir;
  write_file(dir / "sine.wav", sine_wav(44100, 1.0, -12, 550));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--norm=-20"}, "peak -20.0 dBFS, read by libsndfile\n"},
      {{"--gain=-20"}, "peak -32.0 dBFS, read by libsndfile\n"},
      {{}, "peak -12.0 dBFS, read by libsndfile\n"},
  };
  for (const auto& [level, line] : cases) {
    std::vector<std::string> args = {"-fv", "-o", "out.snd"};
    args.insert(args.end(), level.begin(), level.end());
    args.push_back("sine.wav");
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 0) << line;
    EXPECT_TRUE(run.err.ends_with(", " + line)) << run.err;
  }
  const RunResult loud = run_args(dir, {"-fv", "--gain=20", "-o", "out.snd", "sine.wav"});
  EXPECT_NE(loud.err.find(", peak +8.0 dBFS, clipped "), std::string::npos) << loud.err;
  // Without -v, no peak.
  const RunResult quiet = run_args(dir, {"-f", "--norm=-20", "-o", "out.snd", "sine.wav"});
  EXPECT_EQ(quiet.err.find("peak"), std::string::npos) << quiet.err;
}

// One stray float sample far above the sound: --norm follows it, as its rule says, and says
// so by name; a sound's own peak gets no such word.
TEST(SoundLevels, NormNamesALonePeakAndFollowsIt) {
  TempDirectory dir;
  std::vector<float> tone;
  for (int i = 0; i < 3 * 44100; ++i) {
    tone.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 1000 * i / 44100)));
  }
  write_file(dir / "tone.wav", float_wav(44100, tone));
  tone[44100] = 1000;  // +60 dBFS
  write_file(dir / "spike.wav", float_wav(44100, tone));
  tone[2 * 44100] = -1000;
  tone[2 * 44100 + 7] = 1000;
  write_file(dir / "spikes.wav", float_wav(44100, tone));
  const std::pair<std::string, std::string> cases[] = {
      {"spike.wav", "1 sample at +60.0 dBFS, 66 dB over the rest: --norm follows it"},
      {"spikes.wav", "3 samples at +60.0 dBFS, 66 dB over the rest: --norm follows them"},
  };
  for (const auto& [file, words] : cases) {
    const RunResult spike = run_args(dir, {"-fq", "--norm", "-o", "out.snd", file});
    EXPECT_EQ(spike.status, 0);
    EXPECT_EQ(spike.err, "sndconv: " + file + ": warning: its peak is " + words + "; use --gain\n");
  }
  const RunResult tone_run = run_args(dir, {"-fq", "--norm", "-o", "out.snd", "tone.wav"});
  EXPECT_EQ(tone_run.status, 0);
  EXPECT_EQ(tone_run.err, "");
}

TEST(SoundLevels, NormReadsAPipeTwiceAsAFile) {
  TempDirectory dir;
  const std::string wav = sine_wav(44100, 3.0, -20);  // longer than a pipe holds
  write_file(dir / "quiet.wav", wav);
  const RunResult from_file =
      run_args(dir, {"--norm", "-n", "quiet", "-o", "file.snd", "quiet.wav"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  const RunResult from_pipe =
      run_program(dir.path(), "", {{"--norm", "-nquiet", "-o", "pipe.snd", "-"}, piped_input(wav)});
  ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(from_pipe.err, "");
  const std::string snd = read_file(dir / "file.snd");
  EXPECT_TRUE(read_file(dir / "pipe.snd") == snd);
  ASSERT_EQ(snd.size(), 44U + 66000U);
  const auto [low, high] = std::minmax_element(snd.begin() + 44, snd.end(), [](char a, char b) {
    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
  });
  EXPECT_GE(static_cast<unsigned char>(*high), 254);  // -0.1 dBFS: 254.5 and its dither
  EXPECT_LE(static_cast<unsigned char>(*low), 3);
}

TEST(SoundLevels, AnEightBitFileAtTheOutputRateIsCopied) {
  TempDirectory dir;
  const std::string samples = pattern_bytes(5000);
  write_file(dir / "tone.wav", wav_file(1, 11000, samples));
  const RunResult run = run_args(dir, {"-r", "11k", "tone.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "tone.snd").substr(44), samples);
}

// The bytes of `snd` after its header, from `from` on, that are not the midpoint.
std::size_t dithered_bytes(const std::string& snd, std::size_t from = 0) {
  return static_cast<std::size_t>(
      std::count_if(snd.begin() + 44 + static_cast<std::ptrdiff_t>(from), snd.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) != 128; }));
}

// The dither is left out only over digital silence: a floor of one or two 16-bit steps with
// a zero here and there is sound, and so is a pause at the end too short to be silence.
TEST(SoundLevels, OnlyDigitalSilenceGoesWithoutDither) {
  TempDirectory dir;
  std::string floor;
  for (int i = 0; i < 22000; ++i) {
    const int steps[] = {1, -2, 2, -1, 0, 1, 2, -1, -2, 1, -1, 0, 2};
    floor += little_endian(static_cast<std::uint16_t>(steps[i % 13]), 2);
  }
  write_file(dir / "floor.wav", mono_wav(1, 16, 22000, floor));
  std::string sine = sine_wav(22000, 0.5, -6).substr(44);
  constexpr std::size_t kPause = 40;
  sine.append(2 * kPause, '\0');
  write_file(dir / "pause.wav", mono_wav(1, 16, 22000, sine));
  const RunResult run = run_args(dir, {"-q", "-r", "22k", "floor.wav", "pause.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Dither over a level near zero moves about one byte in four.
  const std::string floor_snd = read_file(dir / "floor.snd");
  EXPECT_GT(dithered_bytes(floor_snd), (floor_snd.size() - 44) / 8);
  const std::string pause_snd = read_file(dir / "pause.snd");
  ASSERT_EQ(pause_snd.size(), 44 + 11000 + kPause);
  EXPECT_GT(dithered_bytes(pause_snd, 11000), kPause / 8);
}

// A float file louder than full scale, the level's limits, and what is said of them.
TEST(SoundLevels, TheLevelsLimitsAreKeptAndSaid) {
  TempDirectory dir;
  std::vector<float> loud(44100);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    loud[i] = static_cast<float>(2.0 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 44100));
  }
  write_file(dir / "loud.wav", float_wav(44100, loud));
  // Dithered digital silence of 16 bits: a step of it now and then, -90 dBFS at its peak.
  std::string hiss;
  for (int i = 0; i < 22050; ++i) {
    hiss += little_endian(static_cast<std::uint16_t>(i % 7 == 0 ? 1 : i % 11 == 0 ? 0xFFFF : 0), 2);
  }
  write_file(dir / "hiss.wav", mono_wav(1, 16, 22050, hiss));
  const auto in_c = [] { setenv("LC_ALL", "C", 1); };
  const auto in_utf8 = [] { setenv("LC_ALL", "C.UTF-8", 1); };
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::function<void()> locale;
    std::string warning;  // "" for none
  };
  const std::vector<Case> cases = {
      {"a +6 dBFS float file with --norm=0", {"--norm=0", "loud.wav"}, in_c, ""},
      {"with --norm", {"--norm", "loud.wav"}, in_c, ""},
      {"with no level", {"loud.wav"}, in_c, "samples clipped"},
      {"a nearly silent file with --norm",
       {"--norm", "hiss.wav"},
       in_utf8,
       "nearly silent: raised by 60 dB, not to \u22120.1 dBFS"},
      {"in ASCII",
       {"--norm=-3", "hiss.wav"},
       in_c,
       "nearly silent: raised by 60 dB, not to -3 dBFS"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-f", "-q", "-o", "out.snd"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_program(dir.path(), "", {args, c.locale});
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    if (c.warning.empty()) {
      EXPECT_EQ(run.err, "") << c.what;
    } else {
      EXPECT_NE(run.err.find(": warning: "), std::string::npos) << c.what << ": " << run.err;
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.what << ": " << run.err;
    }
    const std::string snd = read_file(dir / "out.snd");
    if (c.args[0] == "--norm=0") {
      // The top code is reached, and nothing beyond it: the dither's room was kept.
      const auto high = static_cast<unsigned char>(
          *std::max_element(snd.begin() + 44, snd.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
          }));
      EXPECT_EQ(high, 255) << c.what;
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
