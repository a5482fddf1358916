// Each file reaches the decoder its first bytes name, and no decoder is handed what it cannot
// handle: a file of any format opens nothing but its input, with a FIFO named "._" and a file
// ".AppleDouble" waiting in the working directory for a decoder that looks for them; and every
// cut of every fixture, through a pipe and through a FIFO whose writer pauses at the cut, ends
// soon after its input does, in bounded memory, the same way on both roads.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/encoded_fixture.h"
#include "support/riff_wave.h"
#include "support/snd_bytes.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::Encoding;
using test_support::little_endian;
using test_support::read_file;
using test_support::riff_chunk;
using test_support::riff_wave;
using test_support::wave_format_block;
using test_support::sine_frames;
using test_support::TempDirectory;
using test_support::write_encoded;
using test_support::write_file;
using test_support::write_frames;

// A sanitizer's build reserves terabytes of address space and keeps freed memory: its memory
// is not the program's.
#if defined(SNDCONV_SANITIZED) && SNDCONV_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// 16-bit samples of a sine, `frames` frames of `channels`.
std::string pcm16(std::size_t frames, int channels) {
  std::string bytes;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<std::uint32_t>(static_cast<std::int16_t>(
        12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 22050)));
    for (int c = 0; c < channels; ++c) bytes += little_endian(value & 0xFFFFU, 2);
  }
  return bytes;
}

std::string fmt_pcm(int tag, int channels, int bits, std::int32_t rate = 22050,
                    const std::string& extension = "") {
  return wave_format_block({tag, channels, rate, bits, {}, {}, extension});
}

struct Fixture {
  std::string name;
  std::string bytes;
  bool chunks = false;  // a format of chunks that libsndfile walks
};

// Short sounds of each format, every one smaller than a pipe's buffer.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> made;
  const std::string samples = pcm16(3000, 2);
  // A LIST chunk where the data chunk usually is (byte 36), a fact chunk before float samples,
  // and the extensible header (its data chunk's size at byte 64).
  made.push_back({"WAV with LIST",
                  riff_wave(riff_chunk("fmt ", fmt_pcm(1, 2, 16)) +
                            riff_chunk("LIST", "INFOINAM" + little_endian(6, 4) +
                                                   std::string("title\0", 6)) +
                            riff_chunk("data", samples)),
                  true});
  std::string floats;
  for (std::size_t i = 0; i < 4000; ++i) {
    const float value = static_cast<float>(0.4 * std::sin(static_cast<double>(i) / 9));
    floats.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  made.push_back({"WAV with fact", riff_wave(riff_chunk("fmt ", fmt_pcm(3, 1, 32)) +
                                             riff_chunk("fact", little_endian(4000, 4)) +
                                             riff_chunk("data", floats)),
                  true});
  const std::string pcm_guid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71",
                             16);
  made.push_back(
      {"WAV extensible",
       riff_wave(riff_chunk("fmt ", fmt_pcm(0xFFFE, 2, 16, 22050,
                                            little_endian(22, 2) + little_endian(16, 2) +
                                                little_endian(3, 4) + pcm_guid)) +
                 riff_chunk("data", samples)),
       true});
  TempDirectory dir;
  const struct {
    const char* name;
    int format;
    bool chunks;
  } written[] = {
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
      {"8SVX", SF_FORMAT_SVX | SF_FORMAT_PCM_S8, true},
      {"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16, true},
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
      {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
  };
  for (const auto& w : written) {
    write_frames(dir / "f", w.format, 22050, 1, sine_frames(22050, 1, 0.4));
    made.push_back({w.name, read_file(dir / "f"), w.chunks});
  }
  const struct {
    const char* name;
    Encoding encoding;
  } encoded[] = {
      {"MP3", {"mp3", "libmp3lame", 22050, 1}},
      {"M4A", {"ipod", "aac", 22050, 1}},
  };
  for (const auto& e : encoded) {
    write_encoded((dir / "f").string(), e.encoding, sine_frames(e.encoding.rate, 1, 0.4));
    made.push_back({e.name, read_file(dir / "f")});
  }
  return made;
}

// The traps: a FIFO that no one writes, whose open never ends, and a file a decoder might
// parse as part of the input.
void set_traps(const fs::path& dir) {
  ASSERT_EQ(mkfifo((dir / "._").c_str(), 0600), 0);
  write_file(dir / ".AppleDouble", std::string(4096, '\x01'));
}

struct Cut {
  std::size_t fixture;
  std::size_t length;
  bool fifo;
};

struct CutRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;
  long peak_kib = 0;
  Clock::duration after_end{};  // from the input's end to the program's
  bool killed = false;          // still running long after its input ended
};

constexpr auto kPause = std::chrono::milliseconds(100);
// A sanitizer's build starts and runs several times slower.
constexpr auto kMostAfterEnd = std::chrono::seconds(kSanitized ? 6 : 2);

// The program run on the first `cut.length` bytes of `bytes`, from a pipe (its standard input)
// or a FIFO (named), whose writer then pauses before it ends the input.
CutRun run_cut(const fs::path& dir, const std::string& bytes, const Cut& cut, int id) {
  const std::string tag = std::to_string(id);
  const fs::path fifo = dir / ("in" + tag);
  int pipe_ends[2] = {-1, -1};
  if (cut.fifo) {
    if (mkfifo(fifo.c_str(), 0600) != 0) return {};
  } else if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return {};
  }
  const int err = open((dir / ("err" + tag)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string input = cut.fifo ? fifo.filename().string() : "-";
  const std::string output = "out" + tag + ".snd";
  const char* argv[] = {SNDCONV_BINARY, "-q", "-o", output.c_str(), input.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(cut.fifo ? null : pipe_ends[0], 0);
    dup2(null, 1);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (!kSanitized) {
      // Far above what the program needs, far below what a parse that grows without end
      // would take from the machine.
      const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(121);
  }
  close(err);
  CutRun run;
  if (pid < 0) return run;
  int feed = pipe_ends[1];
  if (cut.fifo) {
    // The program's open of the FIFO is waited for, but not for ever.
    for (int tries = 0; tries < 5000 && feed < 0; ++tries) {
      feed = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (feed < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (feed >= 0) fcntl(feed, F_SETFL, 0);
  } else {
    close(pipe_ends[0]);
  }
  if (feed >= 0) {
    std::size_t done = 0;
    while (done < cut.length) {
      const ssize_t wrote = write(feed, bytes.data() + done, cut.length - done);
      if (wrote <= 0) break;  // the program has gone
      done += static_cast<std::size_t>(wrote);
    }
    if (cut.fifo) std::this_thread::sleep_for(kPause);
    close(feed);
  }
  const Clock::time_point ended = Clock::now();
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd wait_for{process, POLLIN, 0};
  const auto most = std::chrono::duration_cast<std::chrono::milliseconds>(kMostAfterEnd).count();
  if (process < 0 || poll(&wait_for, 1, static_cast<int>(most)) != 1) {
    kill(pid, SIGKILL);
    run.killed = true;
  }
  if (process >= 0) close(process);
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  run.after_end = Clock::now() - ended;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.peak_kib = usage.ru_maxrss;
  run.err = read_file(dir / ("err" + tag));
  std::error_code ignored;
  fs::remove(dir / ("err" + tag), ignored);
  fs::remove(dir / output, ignored);
  fs::remove(fifo, ignored);
  return run;
}

// The prefixes of the first 300 bytes (where the headers are cut) through a pipe, every one
// for the formats whose chunks libsndfile parses, fewer for the others (and fewer again in a
// sanitizer's slower build); every tenth through a FIFO; and lengths beyond through both, the
// whole file last.
std::vector<Cut> cuts_of(std::size_t fixture, const Fixture& made) {
  const std::size_t size = made.bytes.size();
  const std::size_t step = (made.chunks ? 1 : 4) * (kSanitized ? 5 : 1);
  std::vector<Cut> cuts;
  for (std::size_t length = 0; length <= std::min<std::size_t>(300, size); ++length) {
    if (length % step == 0) cuts.push_back({fixture, length, false});
    if (length % (10 * step) == 0) cuts.push_back({fixture, length, true});
  }
  if (size > 300) {
    for (std::size_t part = 1; part <= 8; ++part) {
      const std::size_t length = 300 + (size - 300) * part / 8;
      cuts.push_back({fixture, length, false});
      cuts.push_back({fixture, length, true});
    }
  }
  return cuts;
}

TEST(ReaderRoutes, EveryCutEndsSoonAfterItsInputInBoundedMemory) {
  signal(SIGPIPE, SIG_IGN);
  const std::vector<Fixture> made = fixtures();
  std::vector<Cut> cuts;
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_LT(made[i].bytes.size(), 60000U) << made[i].name;  // no write waits for a reader
    const std::vector<Cut> more = cuts_of(i, made[i]);
    cuts.insert(cuts.end(), more.begin(), more.end());
  }
  TempDirectory dir;
  set_traps(dir.path());
  std::vector<CutRun> runs(cuts.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 2U, 8U);
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < cuts.size(); i = next++) {
        runs[i] = run_cut(dir.path(), made[cuts[i].fixture].bytes, cuts[i], static_cast<int>(i));
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::map<std::pair<std::size_t, std::size_t>, int> status_by_pipe;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const Cut& cut = cuts[i];
    const CutRun& run = runs[i];
    const std::string what = made[cut.fixture].name + " cut at " + std::to_string(cut.length) +
                             (cut.fifo ? " through a FIFO" : " through a pipe");
    EXPECT_FALSE(run.killed) << what << ": still running "
                             << std::chrono::duration_cast<std::chrono::seconds>(kMostAfterEnd).count()
                             << " s after its input ended";
    EXPECT_TRUE(run.status == 0 || run.status == 1) << what << ": status " << run.status;
    if (run.status == 1) {
      EXPECT_NE(run.err, "") << what;
    }
    if (!kSanitized) {
      EXPECT_LE(run.peak_kib, 64 * 1024) << what;
    }
    if (!cut.fifo) {
      status_by_pipe[{cut.fixture, cut.length}] = run.status;
    } else if (const auto piped = status_by_pipe.find({cut.fixture, cut.length});
               piped != status_by_pipe.end()) {
      EXPECT_EQ(run.status, piped->second) << what << ": not as through a pipe";
    }
    if (cut.length == made[cut.fixture].bytes.size()) {
      EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    }
  }
  EXPECT_EQ(fs::status(dir / "._").type(), fs::file_type::fifo);
}

// What a trace of the program's calls shows it open, look at or connect to beyond its input
// and its output (and the system's own files, named in full): one line for each, or nothing.
std::string strays_in_trace(const std::string& trace) {
  static const std::regex quoted("\"((?:[^\"\\\\]|\\\\.)*)\"");
  static const std::regex network(
      "^[0-9]+ +(socket|connect|bind|listen|accept4?|send[a-z]*|recv[a-z]*|socketpair|"
      "[gs]etsockopt|getsockname|getpeername|shutdown)\\(");
  std::string strays;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("execve(") != std::string::npos) continue;
    if (std::regex_search(line, network)) {
      strays += line + "\n";
      continue;
    }
    // A link's reading gives back its target, quoted too: only the link is a name looked at.
    const bool one_name = line.find("readlink") != std::string::npos;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted);
         it != std::sregex_iterator(); ++it) {
      const std::string path = (*it)[1];
      const bool trap = path == "._" || path.ends_with("/._") ||
                        path.find("AppleDouble") != std::string::npos ||
                        path.find("namedfork") != std::string::npos;
      const bool local = !path.starts_with("/") && path != "" && path != "." && path != "in.x" &&
                         path != "out.snd";
      if (trap || local) strays += line + "\n";
      if (one_name) break;
    }
  }
  return strays;
}

TEST(ReaderRoutes, EachFileOpensNothingButItsInput) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDirectory dir;
  set_traps(dir.path());
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases;
  for (Fixture& fixture : fixtures()) cases.push_back({fixture.name, std::move(fixture.bytes)});
  // The formats libsndfile does not know, which it once answered with a search of the working
  // directory.
  const struct {
    const char* name;
    Encoding encoding;
  } encoded[] = {
      {"MP4", {"mp4", "aac", 22050, 1}},
      {"MOV", {"mov", "aac", 22050, 1}},
      {"Matroska", {"matroska", "libvorbis", 44100, 1}},
      {"WebM", {"webm", "libopus", 48000, 1}},
      {"AC-3", {"ac3", "ac3", 44100, 1}},
      {"E-AC-3", {"eac3", "eac3", 44100, 1}},
      {"AAC", {"adts", "aac", 22050, 1}},
      {"WavPack", {"wv", "wavpack", 22050, 1}},
      {"TTA", {"tta", "tta", 22050, 1}},
      {"MPEG-TS", {"mpegts", "mp2", 44100, 1}},
      {"AVI", {"avi", "pcm_s16le", 22050, 1}},
      {"FLV", {"flv", "adpcm_swf", 22050, 1}},
      {"WMA", {"asf", "wmav2", 22050, 1}},
  };
  for (const auto& e : encoded) {
    try {
      write_encoded((dir / "in.x").string(), e.encoding, sine_frames(e.encoding.rate, 1, 0.3));
    } catch (const std::exception& error) {
      ADD_FAILURE() << e.name << ": " << error.what();
      continue;
    }
    cases.push_back({e.name, read_file(dir / "in.x")});
  }
  cases.push_back({"text", std::string(3000, 't')});
  cases.push_back({"a RIFF of no known form", "RIFF\x20\0\0\0XYZW" + std::string(3000, '\x11')});
  cases.push_back({"a FORM of no known type", "FORM\x20\0\0\0MAUD" + std::string(3000, '\x11')});
  const char* roads[] = {
      "strace -f -qq -e trace=%file,%network -o trace $P -q -f -o out.snd in.x",
      "cat in.x | strace -f -qq -e trace=%file,%network -o trace $P -q -f -o out.snd -",
  };
  for (const Case& c : cases) {
    write_file(dir / "in.x", c.bytes);
    for (const char* road : roads) {
      const std::string command = "cd '" + dir.path().string() + "' && export P='" SNDCONV_BINARY
                                  "' && timeout 10 sh -c '" + road + "' 2>err </dev/null";
      const int raw = std::system(command.c_str());
      const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      EXPECT_TRUE(status == 0 || status == 1)
          << c.name << ": " << road << ": " << status << " " << read_file(dir / "err");
      const std::string trace = read_file(dir / "trace");
      EXPECT_NE(trace.find("execve(\"" SNDCONV_BINARY "\""), std::string::npos) << c.name;
      EXPECT_EQ(strays_in_trace(trace), "") << c.name << ": " << road;
      std::error_code ignored;
      fs::remove(dir / "out.snd", ignored);
    }
  }
  EXPECT_EQ(fs::status(dir / "._").type(), fs::file_type::fifo);
}

// `command` run by bash in `dir` with $P the program, each file it writes limited to `kib`
// KiB (the scratch files too; a write past the limit fails rather than ends the program):
// its status and standard error.
std::pair<int, std::string> run_with_file_limit(const fs::path& dir, const std::string& command,
                                                std::size_t kib) {
  const std::string line = "cd '" + dir.string() + "' && export P='" SNDCONV_BINARY
                           "' && bash -c \"trap '' XFSZ; ulimit -f " + std::to_string(kib) +
                           "; " + command + "\" 2>err </dev/null";
  const int raw = std::system(line.c_str());
  std::string err = read_file(dir / "err");
  fs::remove(dir / "err");
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

// A pipe read on is kept only a window back: a WAV of 40 MiB converts through a pipe with no
// file allowed past 20 MiB, to the bytes it gives by name. An M4A, whose decoder goes back
// anywhere, is kept whole: with no room for it, the message says how much it needs.
TEST(ReaderRoutes, APipeIsKeptOnlyAsFarBackAsItsDecoderGoes) {
  TempDirectory dir;
  std::string second;
  for (int i = 0; i < 44100; ++i) {
    const auto value = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 440 * i / 44100.0));
    second += little_endian(static_cast<std::uint16_t>(value), 2);
  }
  std::string samples;
  while (samples.size() < (std::size_t{40} << 20)) samples += second;
  write_file(dir / "long.wav",
             riff_wave(riff_chunk("fmt ", fmt_pcm(1, 1, 16, 44100)) + riff_chunk("data", samples)));
  samples.clear();
  const auto named = run_with_file_limit(dir.path(), "$P -q -n long -o named.snd long.wav", 1 << 20);
  ASSERT_EQ(named.first, 0) << named.second;
  // Its output is 10.5 MB: under the limit, where a scratch file's window of 16 MiB is not.
  // A pipe of plain samples goes to its reader as it comes, kept nowhere.
  const auto piped =
      run_with_file_limit(dir.path(), "cat long.wav | $P -q -n long -o piped.snd -", 12 << 10);
  EXPECT_EQ(piped.first, 0) << piped.second;
  EXPECT_TRUE(read_file(dir / "piped.snd") == read_file(dir / "named.snd"));

  write_encoded((dir / "in.m4a").string(), {"ipod", "aac", 22050, 1},
                sine_frames(22050, 1, 40));
  const std::uintmax_t size = fs::file_size(dir / "in.m4a");
  ASSERT_GT(size, 300U << 10);
  const auto kept = run_with_file_limit(dir.path(), "cat in.m4a | $P -q -o m4a.snd -", 256);
  EXPECT_EQ(kept.first, 1);
  const std::string megabytes = std::to_string((size + 999999) / 1000000);
  EXPECT_NE(kept.second.find("sndconv: -: a pipe of this format is kept whole: " + megabytes +
                             " MB needed in "),
            std::string::npos)
      << kept.second;
}

}  // namespace
}  // namespace sndconv::e2e
