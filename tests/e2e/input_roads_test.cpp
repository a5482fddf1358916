// Every input road (by name, "-" from a file, a pipe, /dev/stdin, a FIFO) gives the same
// output as by name, for every format either decoder reads; --copy keeps every byte at sizes
// on each side of the read-ahead window, and through every way out (its bytes moved by the
// host into a file, a buffer's copy into anything else); a FIFO's wait ends on a signal; FFmpeg opens nothing
// but the input.

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/dialogue.h"
#include "e2e/output_files.h"
#include "e2e/run_program.h"
#include "support/encoded_fixture.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using sndconv::test_support::write_frames;
using test_support::Encoding;
using test_support::read_file;
using test_support::sine_frames;
using test_support::TempDirectory;
using test_support::write_encoded;
using test_support::write_file;

constexpr std::size_t kReadAhead = 1 << 18;  // the input's read-ahead window

// The ways in: each takes the input `in.x` and makes `out.snd` with `options`.
struct Road {
  const char* name;
  const char* command;
};
const Road kRoads[] = {
    {"'-' from a file", "$P -q -f -n in $O -o out.snd - <in.x"},
    {"a pipe", "cat in.x | $P -q -f -n in $O -o out.snd -"},
    // Standard input by a name, through a link of the test's own to /proc/self/fd/0.
    {"standard input's name",
     "ln -sf /proc/self/fd/0 stdin; cat in.x | $P -q -f -n in $O -o out.snd stdin"},
    {"a FIFO",
     "mkfifo f && { cat in.x >f & } && $P -q -f -n in $O -o out.snd f; s=$?; rm -f f; exit $s"},
};

std::string with_options(const std::string& command, const std::string& options) {
  std::string line = command;
  line.replace(line.find("$O"), 2, options);
  return line;
}

// Each road gives the bytes the file gives by name, with no word on standard error.
void expect_every_road_alike(const fs::path& dir, const std::string& options,
                             const std::string& what) {
  const ShellRun named = shell_in(dir, with_options("$P -q -f $O -o named.snd in.x", options));
  ASSERT_EQ(named.status, 0) << what << ": " << named.err;
  EXPECT_EQ(named.err, "") << what;
  const std::string expected = read_file(dir / "named.snd");
  EXPECT_GE(expected.size(), 44U) << what;
  for (const Road& road : kRoads) {
    const ShellRun run = shell_in(dir, with_options(road.command, options));
    EXPECT_EQ(run.status, 0) << what << " through " << road.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << what << " through " << road.name;
    EXPECT_TRUE(read_file(dir / "out.snd") == expected) << what << " through " << road.name;
    fs::remove(dir / "out.snd");
  }
}

// The ways in for the modes that read a .snd file back, `in.snd`: --info's line without the
// name it begins with, and --to-wav's WAV file, alike on each road.
void expect_every_reading_alike(const fs::path& dir, const std::string& what) {
  const auto info_of = [&](const std::string& input) {
    const ShellRun run = shell_in(dir, "$P --info " + input + " >info.txt");
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    const std::string line = read_file(dir / "info.txt");
    return line.substr(std::min(line.size(), line.find(": ")));
  };
  const std::string expected_info = info_of("in.snd");
  EXPECT_NE(expected_info.find("Hz"), std::string::npos) << what << ": " << expected_info;
  const ShellRun named = shell_in(dir, "$P --to-wav -f -o named.wav in.snd");
  ASSERT_EQ(named.status, 0) << what << ": " << named.err;
  const std::string expected_wav = read_file(dir / "named.wav");
  fs::remove(dir / "stdin");
  fs::create_symlink("/proc/self/fd/0", dir / "stdin");  // standard input by a name
  for (const char* input : {"- <in.snd", "stdin <in.snd"}) {
    EXPECT_EQ(info_of(input), expected_info) << what << " from " << input;
  }
  const char* pipes[] = {
      "cat in.snd | $P --to-wav -f -o out.wav -",
      "cat in.snd | $P --to-wav -f -o out.wav stdin",
      "mkfifo f && { cat in.snd >f & } && $P --to-wav -f -o out.wav f; s=$?; rm -f f; exit $s",
  };
  for (const char* command : pipes) {
    const ShellRun run = shell_in(dir, command);
    EXPECT_EQ(run.status, 0) << what << ": " << command << ": " << run.err;
    EXPECT_TRUE(read_file(dir / "out.wav") == expected_wav) << what << ": " << command;
    fs::remove(dir / "out.wav");
  }
  const ShellRun piped_info = shell_in(dir, "cat in.snd | $P --info - >info.txt");
  EXPECT_EQ(piped_info.status, 0) << what;
  const std::string line = read_file(dir / "info.txt");
  EXPECT_EQ(line.substr(std::min(line.size(), line.find(": "))), expected_info) << what;
}

struct SoundFormat {
  const char* name;
  int sndfile_format;  // 0: written by FFmpeg
  Encoding encoding;
};

TEST(InputRoads, EveryFormatGivesTheSameSamplesOnEveryRoad) {
  const SoundFormat formats[] = {
      {"WAV 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, {}},
      {"WAV 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}},
      {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, {}},
      {"WAV float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}},
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, {}},
      {"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16, {}},
      {"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, {}},
      {"AU", SF_FORMAT_AU | SF_FORMAT_PCM_16, {}},
      {"VOC", SF_FORMAT_VOC | SF_FORMAT_PCM_U8, {}},
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {}},
      {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}},
      {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, {}},
      {"MP3", 0, {"mp3", "libmp3lame", 44100, 2}},
      {"M4A", 0, {"ipod", "aac", 44100, 2}},
      {"WebM", 0, {"webm", "libopus", 48000, 2}},
      {"Matroska Vorbis", 0, {"matroska", "libvorbis", 44100, 1}},
      {"WMA", 0, {"asf", "wmav2", 44100, 2}},
      {"MP4 with a picture", 0, {"mp4", "aac", 22050, 1, true}},
      {"FLAC of 24 bits (FFmpeg's)", 0, {"flac", "flac", 44100, 1}},
  };
  for (const SoundFormat& format : formats) {
    TempDirectory dir;
    if (format.sndfile_format != 0) {
      const int rate =
          (format.sndfile_format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 22050;
      write_frames(dir / "in.x", format.sndfile_format, rate, 2, sine_frames(rate, 2, 1.5));
    } else {
      const Encoding& e = format.encoding;
      write_encoded((dir / "in.x").string(), e, sine_frames(e.rate, e.channels, 1.5));
    }
    expect_every_road_alike(dir.path(), "", format.name);
  }
}

// Sizes on each side of the read-ahead window's edges, every mode that reads the whole input.
TEST(InputRoads, EveryByteOfEverySizeOnEveryRoad) {
  const std::size_t sizes[] = {
      0, 1, kReadAhead - 1, kReadAhead, kReadAhead + 1, 10 * kReadAhead + 3};
  for (const std::size_t size : sizes) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    TempDirectory dir;
    // Raw bytes: the header, then every byte as it is.
    write_file(dir / "in.x", bytes);
    expect_every_road_alike(dir.path(), "--copy -r 11000", "raw " + std::to_string(size));
    EXPECT_EQ(read_file(dir / "named.snd").substr(44), bytes) << size;
    // A RIFF WAVE file: the dialogue's copy, whose samples begin with the data chunk's length.
    const std::string wav = wav_file(1, 11000, bytes);
    write_file(dir / "in.x", wav);
    expect_every_road_alike(dir.path(), "--copy", "RIFF " + std::to_string(size));
    EXPECT_EQ(read_file(dir / "named.snd").substr(44), wav.substr(40)) << size;
    if (size > 0) {
      // The same file converted, whose samples are 8-bit mono at a player's rate: copied.
      expect_every_road_alike(dir.path(), "-r 11k", "WAV " + std::to_string(size));
    }
    // The .snd file read back: --info's line (but for the name) and --to-wav's bytes.
    fs::rename(dir / "named.snd", dir / "in.snd");
    expect_every_reading_alike(dir.path(), "size " + std::to_string(size));
  }
}

// --copy's bytes moved by the host from file to file, and through a large buffer to what is
// not a file or with -v, are the same by every way out, at sizes on each side of the buffer's
// edge and of the pieces the host is asked for.
TEST(InputRoads, EveryWayOutOfACopyGivesTheSameBytes) {
  const char* ways[] = {
      "$P -q -f $O -o out.snd in.x <in.x",           // by name: the host's copy
      "$P -q -f -v $O -o out.snd in.x",              // -v: each block measured
      "$P -q $O -o - in.x >out.snd",                 // standard output a file
      "$P -q $O -o - in.x | cat >out.snd",           // a pipe
      "$P -q $O -o - - <in.x | cat >out.snd",        // a pipe in, a pipe out
      "cat in.x | $P -q -f $O -o out.snd -",         // a pipe kept in a scratch file
      "mkfifo f && { cat f >out.snd & } && $P -q $O -o f in.x; s=$?; wait; rm -f f; exit $s",
      // Appended to, its header at the output's start (a descriptor that appends).
      "printf head >out.snd && $P -q $O -o - in.x >>out.snd && tail -c +5 out.snd >cut && "
      "mv cut out.snd",
  };
  // Past the pieces of 64 MiB the host is asked for at a time, on the two roads it moves.
  constexpr std::size_t kPast = (std::size_t{65} << 20) + 3;
  const std::size_t sizes[] = {0, 3, (std::size_t{1} << 20) + 5, kPast};
  for (const std::size_t size : sizes) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    TempDirectory dir;
    for (const bool riff : {false, true}) {
      const std::string options = riff ? "-n in --copy" : "-n in --copy -r 11000";
      const std::string input = riff ? wav_file(1, 11000, bytes) : bytes;
      write_file(dir / "in.x", input);
      const ShellRun named = shell_in(dir.path(), with_options("$P -q -f $O -o named.snd in.x", options));
      ASSERT_EQ(named.status, 0) << named.err;
      const std::string expected = read_file(dir / "named.snd");
      // Every byte (past 2^24 of them the copy's count is a float's: up to 8 short of the end).
      const std::string copied = expected.substr(44);
      const std::string whole = input.substr(riff ? 40 : 0);
      ASSERT_LE(whole.size() - copied.size(), size > (1 << 24) ? 8U : 0U) << size;
      ASSERT_TRUE(copied == whole.substr(0, copied.size())) << size;
      for (const char* way : ways) {
        if (size == kPast && way != ways[0] && way != ways[5]) continue;
        const ShellRun run = shell_in(dir.path(), with_options(way, options));
        EXPECT_EQ(run.status, 0) << way << ": " << run.err;
        EXPECT_TRUE(read_file(dir / "out.snd") == expected) << options << ", " << size << ": " << way;
        fs::remove(dir / "out.snd");
      }
    }
  }
}

// --copy's samples go in large blocks by name and with -v's meter alike: a few calls of a
// megabyte, not the dialogue's 1024-byte blocks through the output's small buffer.
TEST(InputRoads, ACopysSamplesGoInLargeBlocks) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDirectory dir;
  constexpr std::size_t kSize = std::size_t{4} << 20;
  write_file(dir / "in.x", wav_file(1, 11000, std::string(kSize, '\x90')));
  for (const char* options : {"", "-v"}) {
    // (A sanitizer's leak check cannot run under a tracer.)
    const ShellRun run = shell_in(dir.path(), "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                              "detect_leaks=0 strace -f -qq -e trace=write,"
                                              "pwrite64,copy_file_range,sendfile -o trace $P -q "
                                              "-f --copy " + std::string(options) +
                                              " -o out.snd in.x");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir / "out.snd").size(), kSize + 44 + 4) << options;
    // The calls that put the samples out, and the bytes they put.
    std::size_t calls = 0;
    std::uint64_t put = 0;
    std::istringstream lines(read_file(dir / "trace"));
    const std::regex call(R"(^(?:\d+ +)?(\w+)\((\d+),.*\) += (\d+))");
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, call) || match[2] == "2") continue;  // standard error
      ++calls;
      put += std::stoull(match[3]);
    }
    EXPECT_GE(put, kSize) << options;
    EXPECT_LE(calls, kSize / (std::size_t{1} << 19) + 4) << options;
  }
}

// A FIFO whose writer pauses holds up only its own file: the others of the batch finish, and
// an interrupt ends the run at once with nothing left. A FIFO that never gets a writer too.
TEST(InputRoads, AFifoThatWaitsHoldsUpNoOtherFileAndASignalEndsIt) {
  for (const bool any_writer : {true, false}) {
    TempDirectory dir;
    ASSERT_EQ(mkfifo((dir / "slow.wav").c_str(), 0600), 0);
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
      write_frames(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
                   sine_frames(22050, 1, 0.5));
    }
    int feed = -1;
    std::thread opener;
    if (any_writer) {
      opener = std::thread([&] {
        feed = open((dir / "slow.wav").c_str(), O_WRONLY | O_CLOEXEC);
        // Part of a header: the decoder's open waits for the rest.
        const std::string head = wav_file(1, 22050, std::string(2000, '\x80')).substr(0, 20);
        if (write(feed, head.data(), head.size()) < 0) feed = -1;
      });
    }
    const pid_t pid =
        start_program_quietly(dir.path(), {"-j", "4", "slow.wav", "a.wav", "b.wav", "c.wav"});
    bool others_done = false;
    for (int tries = 0; tries < 500 && !others_done; ++tries) {
      others_done =
          fs::exists(dir / "a.snd") && fs::exists(dir / "b.snd") && fs::exists(dir / "c.snd");
      if (!others_done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(others_done) << any_writer;
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    int raw = 0;
    waitpid(pid, &raw, 0);
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_LT(took, std::chrono::milliseconds(500)) << any_writer;
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 130) << any_writer;
    EXPECT_FALSE(fs::exists(dir / "slow.snd"));
    if (opener.joinable()) opener.join();
    if (feed >= 0) close(feed);
  }
}

// A FIFO opened before its writer comes: its read waits for the writer (the open does not),
// and the file is what it is by name.
TEST(InputRoads, AFifosLateWriterIsWaitedFor) {
  TempDirectory dir;
  write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
               sine_frames(22050, 1, 0.5));
  ASSERT_EQ(shell_in(dir.path(), "$P -q -n in -o named.snd in.wav").status, 0);
  // A writer that never finds a reader gives up, so that nothing is left waiting.
  const ShellRun run = shell_in(dir.path(),
                             "mkfifo f && { $P -q -n in -o out.snd f & p=$!; sleep 0.5; "
                             "timeout 5 sh -c 'cat in.wav >f'; wait $p; }");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(read_file(dir / "out.snd") == read_file(dir / "named.snd"));
}

// Of a container's sound streams the first is converted: here a 440 Hz tone, the second
// stream silent.
TEST(InputRoads, TheFirstOfTwoSoundStreamsIsConverted) {
  TempDirectory dir;
  const Encoding two_sounds{"matroska", "flac", 22050, 1, false, true};
  write_encoded((dir / "two.mkv").string(), two_sounds, sine_frames(22050, 1, 0.5));
  const ShellRun run = shell_in(dir.path(), "$P -q -o out.snd two.mkv");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string samples = read_file(dir / "out.snd").substr(44);
  ASSERT_GE(samples.size(), 11000U);
  int low = 255;
  int high = 0;
  for (const char sample : samples) {
    low = std::min(low, int{static_cast<unsigned char>(sample)});
    high = std::max(high, int{static_cast<unsigned char>(sample)});
  }
  // A sine at half of full scale spans about 128 steps; silence, the dither's few.
  EXPECT_GT(high - low, 100);
}

// Inputs that give less than they say, or do not say, convert to their end.
TEST(InputRoads, ALengthNotKnownIsConvertedToTheEnd) {
  TempDirectory dir;
  // Half of an Ogg Vorbis file (of noise, so that the half holds sound, not only headers).
  std::vector<float> noise = sine_frames(22050, 1, 4);
  unsigned seed = 1;
  for (float& sample : noise) {
    seed = seed * 1103515245U + 12345U;
    sample += static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0F * 0.4F - 0.2F;
  }
  write_frames(dir / "whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, noise);
  const std::string whole = read_file(dir / "whole.ogg");
  write_file(dir / "half.ogg", whole.substr(0, whole.size() / 2));
  for (const char* command : {"$P -q -o half.snd half.ogg", "cat half.ogg | $P -q -o half.snd -"}) {
    const ShellRun run = shell_in(dir.path(), command);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    // Well over a second of the 4 s at 22,050 Hz.
    EXPECT_GT(read_file(dir / "half.snd").size(), 44U + 25000U) << command;
    fs::remove(dir / "half.snd");
  }
  // A FLAC file whose header does not give its length: the whole of it.
  write_frames(dir / "known.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1,
               sine_frames(22050, 1, 2));
  std::string flac = read_file(dir / "known.flac");
  // The 36 bits of the count of samples, after the rate, the channels and the depth.
  flac[21] = static_cast<char>(flac[21] & 0xF0);
  for (std::size_t at = 22; at < 26; ++at) flac[at] = 0;
  write_file(dir / "unknown.flac", flac);
  const ShellRun known = shell_in(dir.path(), "$P -q -n same known.flac");
  const ShellRun unknown = shell_in(dir.path(), "$P -q -n same unknown.flac");
  EXPECT_EQ(known.status, 0) << known.err;
  EXPECT_EQ(unknown.status, 0) << unknown.err;
  EXPECT_TRUE(read_file(dir / "unknown.snd") == read_file(dir / "known.snd"));
  EXPECT_GT(read_file(dir / "unknown.snd").size(), 44U + 40000U);
  // A WAV from a pipe whose writer did not know the data's size.
  std::string wav = wav_file(1, 22000, std::string(30000, '\x90'));
  wav.replace(40, 4, "\xFF\xFF\xFF\xFF");
  write_file(dir / "in.x", wav);
  const ShellRun piped = shell_in(dir.path(), "cat in.x | $P -o out.snd -");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err.find("ends early"), std::string::npos) << piped.err;
  EXPECT_EQ(read_file(dir / "out.snd").size(), 44U + 30000U);
}

// Each channel of a 5.1 file in a format whose channel order is its own (and so carries no
// map), or placed by a WAV's mask, whichever decoder reads it, weighs in the mix by its place,
// by name and through a pipe: the LFE alone is silence, the centre alone 0.293 of its level, a
// rear channel alone 0.146.
TEST(InputRoads, TheChannelsOfAFormatsOwnOrderWeighByTheirPlaces) {
  struct Case {
    const char* name;
    int sndfile_format;  // 0: written by FFmpeg
    Encoding encoding;
    std::size_t lfe, centre, rear;  // where each is in the samples written
  };
  const Case cases[] = {
      // libsndfile writes the channels as given: in each format's own order.
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {nullptr, nullptr, 22050, 6}, 3, 2, 4},
      // The extensible header's mask: 5.1 in WAV's order.
      {"WAV extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, {nullptr, nullptr, 22050, 6}, 3, 2,
       4},
      {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {nullptr, nullptr, 22050, 6}, 5, 1, 3},
      // FFmpeg takes them in its own order (the LFE fourth) and writes each format's.
      {"Ogg Opus", 0, {"ogg", "libopus", 48000, 6}, 3, 2, 4},
      {"Matroska FLAC", 0, {"matroska", "flac", 44100, 6}, 3, 2, 4},
  };
  const double sum = 2 + 2 * std::sqrt(2.0);
  for (const Case& c : cases) {
    const std::pair<std::size_t, double> places[] = {
        {c.lfe, 0}, {c.centre, std::sqrt(2.0) / sum}, {c.rear, std::sqrt(0.5) / sum}};
    for (const auto& [channel, weight] : places) {
      SCOPED_TRACE(std::string(c.name) + ", channel " + std::to_string(channel));
      TempDirectory dir;
      std::vector<float> samples = sine_frames(c.encoding.rate, 6, 1, 60, 0.9);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % 6 != channel) samples[i] = 0;
      }
      if (c.sndfile_format != 0) {
        write_frames(dir / "in.x", c.sndfile_format, c.encoding.rate, 6, samples);
      } else {
        write_encoded((dir / "in.x").string(), c.encoding, samples);
      }
      for (const char* command :
           {"$P -q -f -o out.snd in.x", "cat in.x | $P -q -f -o out.snd -"}) {
        SCOPED_TRACE(command);
        const ShellRun run = shell_in(dir.path(), command);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string output = read_file(dir / "out.snd");
        ASSERT_GT(output.size(), 44U);
        if (weight == 0) {
          // A lossy codec leaks a trace of the LFE into the others: within a step of silence.
          int loudest = 0;
          for (std::size_t i = 44; i < output.size(); ++i) {
            loudest = std::max(loudest, std::abs(static_cast<unsigned char>(output[i]) - 0x80));
          }
          EXPECT_LE(loudest, 2);
          continue;
        }
        // The sine's level by its power (a lossy codec moves single samples more), within
        // what the dither and the codec move it.
        double power = 0;
        for (std::size_t i = 44; i < output.size(); ++i) {
          const double level = (static_cast<unsigned char>(output[i]) - 0x80) / 128.0;
          power += level * level;
        }
        const double amplitude = std::sqrt(2 * power / static_cast<double>(output.size() - 44));
        EXPECT_NEAR(20 * std::log10(amplitude / (0.9 * weight)), 0, 0.3) << run.err;
      }
    }
  }
}

// Files no decoder reads, or of which none decodes a sample: status 1 and no output.
TEST(InputRoads, WhatNoDecoderReadsFailsInItsOwnWords) {
  TempDirectory dir;
  write_file(dir / "notes.txt", std::string(4000, 'x'));
  write_file(dir / "bad.flac", "fLaC" + std::string(4000, '\x01'));
  // A header of 1,000 samples and not one of them.
  write_file(dir / "cut.wav", wav_file(1, 22050, std::string(2000, '\0')).substr(0, 44));
  write_frames(dir / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
               sine_frames(22050, 1, 0.2));
  const ShellRun run = shell_in(dir.path(), "$P notes.txt bad.flac cut.wav good.wav");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("sndconv: notes.txt: no decoder here reads this file (libsndfile: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("; FFmpeg: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(")\nto take its bytes as 8-bit samples, use --copy -r RATE\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("sndconv: bad.flac: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("sndconv: cut.wav: no sample of it could be decoded ("), std::string::npos)
      << run.err;
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"bad.flac", "cut.wav", "good.snd", "good.wav", "notes.txt"}));
}

// Playlists and lists of files name other inputs: refused without opening any. The file they
// name is a FIFO with no writer, whose open would never end, and an address that answers no
// one.
TEST(InputRoads, AFileThatNamesOtherFilesIsRefusedWithoutOpeningThem) {
  TempDirectory dir;
  ASSERT_EQ(mkfifo((dir / "local.wav").c_str(), 0600), 0);
  const std::string lists[] = {
      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nlocal.wav\n#EXTINF:1,\n"
      "http://127.0.0.1:9/x.wav\n#EXT-X-ENDLIST\n",
      "ffconcat version 1.0\nfile 'local.wav'\nfile 'http://127.0.0.1:9/x.wav'\n",
      "[playlist]\nFile1=local.wav\nFile2=http://127.0.0.1:9/x.wav\nNumberOfEntries=2\n",
  };
  for (const std::string& list : lists) {
    for (const char* name : {"list.wav", "list.m3u8", "list.ffconcat"}) {
      write_file(dir / name, list);
      const ShellRun run = shell_in(dir.path(), std::string("timeout 10 $P -q ") + name);
      EXPECT_EQ(run.status, 1) << name << ": " << run.err;
      EXPECT_NE(run.err.find("no decoder here reads this file"), std::string::npos) << run.err;
      fs::remove(dir / name);
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
