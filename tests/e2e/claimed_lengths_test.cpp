// Lengths and rates that headers claim, by name and through a pipe: a claim the bytes do not
// bear out converts what the file holds; a sound too long for a .snd file is refused within a
// second of work, before any of it is written; a rate of 0 is refused and one under 1,000 Hz
// told.

#include <sndfile.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sound_files.h"
#include "e2e/run_program.h"
#include "support/claimed_lengths.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// A second of the program's work, as its build does it: a sanitizer's takes a few times as
// long.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSecondOfWork = 4.0;
#else
constexpr double kSecondOfWork = 1.0;
#endif

// A file-size limit (in KiB) on every run: a conversion that writes gigabytes before it
// refuses is ended by it, not left to fill the disk.
constexpr const char* kSizeLimit = "ulimit -f 65536";

void write_tone(const fs::path& path, int format, int rate, int channels, double seconds) {
  test_support::SineFile spec;
  spec.format = format;
  spec.rate = rate;
  spec.channels = channels;
  spec.seconds = seconds;
  spec.level_db = -6;
  test_support::write_sine(path, spec);
}

std::string tone_bytes(int format, int rate, int channels, double seconds) {
  TempDirectory scratch;
  write_tone(scratch / "tone", format, rate, channels, seconds);
  return read_file(scratch / "tone");
}

// 28 hours of silence at 1000 Hz, its blocks of 65,535 frames: at 22,000 Hz, more output than
// a .snd file holds, from a few kilobytes that tell no length.
constexpr int kSilenceRate = 1000;
constexpr int kSilenceBlock = 65535;
constexpr std::uint64_t kSilenceBlocks = 28ULL * 3600 * kSilenceRate / kSilenceBlock + 1;

// 1.5 s of a tone in Ogg, its last page claiming granule 2^40 (its checksum right).
std::function<void(const fs::path&)> ogg_claiming_granule_2_40(int codec, int rate) {
  return [codec, rate](const fs::path& path) {
    write_file(path, test_support::with_last_granule(
                         tone_bytes(SF_FORMAT_OGG | codec, rate, 1, 1.5), std::uint64_t{1} << 40));
  };
}

void write_silent_flac(const fs::path& path) {
  write_file(path, test_support::silent_flac(kSilenceRate, kSilenceBlock, kSilenceBlocks, 0));
}

struct Row {
  const char* label;
  const char* file;
  std::function<void(const fs::path&)> make;
  std::string options;
  int status;
  // Standard error, "@" for the input's name as shown.
  std::string err;
  bool by_pipe = true;
  std::uint64_t output_bytes = 0;  // a silent output's size, where the row checks it
};

const std::string kTooLong =
    "sndconv: @: too long for a .snd file (at most 2,147,483,646 samples)\n";

const Row kRows[] = {
    {"Ogg Opus whose last page claims granule 2^40", "lie.opus",
     ogg_claiming_granule_2_40(SF_FORMAT_OPUS, 48000), "", 0,
     "sndconv: @: warning: input ends early: 1.50 s of 6,362 h 54 min converted\n"},
    // libsndfile reckons Vorbis's length its own way: the claim changes nothing.
    {"Ogg Vorbis whose last page claims granule 2^40", "lie.ogg",
     ogg_claiming_granule_2_40(SF_FORMAT_VORBIS, 44100), "", 0, ""},
    {"FLAC whose header claims 2^36 - 1 frames", "lie.flac",
     [](const fs::path& path) {
       write_file(path, test_support::silent_flac(44100, 4096, 16, (std::uint64_t{1} << 36) - 1));
     },
     "", 0, "sndconv: @: warning: input ends early: 1.49 s of 432 h 51 min converted\n"},
    {"FLAC of 28 h of silence that tells no count", "silence.flac", write_silent_flac, "-r 22000",
     1, kTooLong},
    // As dense, within the limit: counted, then converted whole by the reader it began with.
    {"FLAC of 3 min of silence that tells no count", "short.flac",
     [](const fs::path& path) {
       write_file(path, test_support::silent_flac(kSilenceRate, kSilenceBlock, 3, 0));
     },
     "-r 22000", 0, "", true, 44 + 3ULL * kSilenceBlock * 22000 / kSilenceRate},
    // Two passes, the first of which counts.
    {"the same FLAC with --norm", "silence.flac", write_silent_flac, "-r 22000 --norm", 1,
     kTooLong},
    {"Matroska of 28 h of silence", "silence.mka",
     [](const fs::path& path) {
       test_support::write_silent_mka(path.string(), kSilenceRate, kSilenceBlock, kSilenceBlocks);
     },
     "-r 22000", 1, kTooLong},
    {"AIFF whose rate is 0", "rate0.aiff",
     [](const fs::path& path) {
       write_file(path, test_support::with_aiff_rate(
                            tone_bytes(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 0.25), 0));
     },
     "", 1, "sndconv: @: its rate (0 Hz) is none a sound file has\n"},
    {"AIFF whose rate is 8 Hz", "rate8.aiff",
     [](const fs::path& path) {
       write_file(path, test_support::with_aiff_rate(
                            tone_bytes(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 0.25), 8));
     },
     "", 0, "sndconv: @: warning: its rate is 8 Hz: 4 min 10 s of output\n"},
    // Its bytes are all there (a sparse file): the count is a fact, refused before decoding.
    {"WAV whose 1.1 GB of samples would be too long", "long.wav",
     [](const fs::path& path) {
       std::string wav = tone_bytes(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, 0);
       const std::uint32_t data = 1100000000U;
       for (int i = 0; i < 4; ++i) {
         wav[wav.size() - 4 + i] = static_cast<char>((data >> (8 * i)) & 0xFF);
         wav[4 + i] = static_cast<char>(((data + wav.size() - 8) >> (8 * i)) & 0xFF);
       }
       write_file(path, wav);
       fs::resize_file(path, wav.size() + data);
     },
     "-r 22000", 1, kTooLong, false},
};

// The processor time of every child waited for so far (the shell, cat and the program): the
// work a run did, which a machine busy with other work does not lengthen as it does the wall
// clock's time.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string with_name(std::string text, const std::string& name) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, name);
    at += name.size();
  }
  return text;
}

TEST(ClaimedLengths, EachRoadGivesTheVerdictOfTheBytesWithinASecondsWork) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.label);
    TempDirectory dir;
    row.make(dir / row.file);
    struct Road {
      const char* name;
      std::string command;
      std::string shown;
    };
    std::vector<Road> roads{{"by name",
                             std::string(kSizeLimit) + "; exec $SNDCONV -q -f -n x " + row.options +
                                 " -o name.snd " + row.file,
                             row.file}};
    if (row.by_pipe) {
      roads.push_back({"through a pipe",
                       std::string("cat ") + row.file + " | (" + kSizeLimit +
                           "; exec $SNDCONV -q -f -n x " + row.options + " -o pipe.snd -)",
                       "-"});
    }
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      const double before = children_cpu_seconds();
      const RunResult run = run_shell(dir, road.command);
      const double took = children_cpu_seconds() - before;
      EXPECT_EQ(run.status, row.status);
      EXPECT_EQ(run.err, with_name(row.err, road.shown));
      EXPECT_LT(took, kSecondOfWork);
    }
    const bool made = row.status == 0;
    EXPECT_EQ(fs::exists(dir / "name.snd"), made);
    if (made && row.output_bytes != 0) {
      // Silence in, silence out: every byte after the header the midpoint.
      const std::string bytes = read_file(dir / "name.snd");
      EXPECT_EQ(bytes.size(), row.output_bytes);
      EXPECT_EQ(bytes.find_first_not_of('\x80', 44), std::string::npos);
    }
    if (row.by_pipe) {
      EXPECT_EQ(fs::exists(dir / "pipe.snd"), made);
      if (made) {
        EXPECT_EQ(read_file(dir / "name.snd"), read_file(dir / "pipe.snd"));
      }
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
