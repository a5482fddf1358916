// An ending signal (Ctrl-C, SIGTERM, SIGHUP) ends the program at once wherever its reader is:
// waiting for the rest of a file on a pipe or a FIFO, on each decoder's road, or busy counting
// the frames of a file that tells no length. Each ends with its own status and leaves nothing
// in the working directory.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/claimed_lengths.h"
#include "support/encoded_fixture.h"
#include "support/launch.h"
#include "support/riff_wave.h"
#include "support/snd_bytes.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::TempDirectory;

#if defined(SNDCONV_SANITIZED) && SNDCONV_SANITIZED
constexpr auto kAtOnce = std::chrono::milliseconds(1500);
#else
constexpr auto kAtOnce = std::chrono::milliseconds(500);
#endif

// How the input reaches the program, and how much of it before it is kept waiting.
enum class Road { Pipe, Fifo, Name };

struct Row {
  std::string what;
  std::string bytes;
  Road road;
  std::size_t fed;  // bytes written before the wait (all of them by name)
};

std::string made_by(int format, int rate, double seconds) {
  TempDirectory scratch;
  test_support::write_frames(scratch / "f", format, rate, 1,
                             test_support::sine_frames(rate, 1, seconds));
  return test_support::read_file(scratch / "f");
}

std::string encoded(const test_support::Encoding& encoding, double seconds) {
  TempDirectory scratch;
  test_support::write_encoded((scratch / "f").string(), encoding,
                              test_support::sine_frames(encoding.rate, 1, seconds));
  return test_support::read_file(scratch / "f");
}

std::vector<Row> rows() {
  using test_support::riff_chunk;
  const std::string wav = made_by(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2);
  const std::size_t data = wav.find("data");
  const std::string listed =
      test_support::riff_wave(riff_chunk("fmt ", wav.substr(20, 16)) +
                              riff_chunk("LIST", "INFOINAM" + test_support::little_endian(6, 4) +
                                                     std::string("title\0", 6)) +
                              riff_chunk("data", wav.substr(data + 8)));
  const std::string caf = made_by(SF_FORMAT_CAF | SF_FORMAT_PCM_16, 22050, 2);
  const std::string flac = made_by(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2);
  const std::string ogg = made_by(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2);
  const std::string mp3 = encoded({"mp3", "libmp3lame", 22050, 1}, 2);
  const std::string webm = encoded({"webm", "libopus", 48000, 1}, 2);
  // 28 hours of silence at 44,100 Hz that claims no length: its frames are counted before
  // any output is made, for seconds.
  const std::string silent = test_support::silent_flac(44100, 65535, 28ULL * 3600 * 44100 / 65535, 0);
  return {
      {"a WAV read on by the reader of plain samples, through a pipe", wav, Road::Pipe,
       wav.size() / 2},
      {"a WAV cut at byte 40, its LIST at 36, through a FIFO", listed, Road::Fifo, 40},
      {"a CAF kept for libsndfile, through a pipe", caf, Road::Pipe, caf.size() / 2},
      {"a FLAC read on by libFLAC, through a FIFO", flac, Road::Fifo, flac.size() / 2},
      {"an Ogg Vorbis kept for libsndfile, through a FIFO", ogg, Road::Fifo, ogg.size() / 2},
      {"an MP3 kept whole for FFmpeg, through a pipe", mp3, Road::Pipe, mp3.size() / 2},
      {"a WebM read on by FFmpeg, through a FIFO", webm, Road::Fifo, webm.size() / 2},
      {"bytes no signature names, in FFmpeg's probe, through a pipe", std::string(300000, 't'),
       Road::Pipe, 150000},
      {"28 hours of silence counted, by name", silent, Road::Name, silent.size()},
  };
}

struct Ending {
  int status = -1;
  Clock::duration took{};
  bool running_when_signalled = false;
  std::vector<std::string> left;  // what the directory holds beyond the input
};

// Bytes written but not yet read by the program.
int unread(int feed) {
  int count = 0;
  return ioctl(feed, FIONREAD, &count) == 0 ? count : -1;
}

Ending signal_at_the_wait(const Row& row, int signal_number) {
  TempDirectory dir;
  const fs::path input = dir / "in.x";
  int pipe_ends[2] = {-1, -1};
  if (row.road == Road::Name) {
    test_support::write_file(input, row.bytes);
  } else if (row.road == Road::Fifo) {
    if (mkfifo(input.c_str(), 0600) != 0) return {};
  } else if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t pid = test_support::launch_program(
      SNDCONV_BINARY, {.dir = dir.path(),
                       .args = {"-q", "-o", "out.snd", row.road == Road::Pipe ? "-" : "in.x"},
                       .in = pipe_ends[0],
                       .own_session = true,
                       .default_signals = true});
  if (pipe_ends[0] >= 0) close(pipe_ends[0]);
  // The FIFO's open waits for the program's; then what is written is waited on until the
  // program has read it all, so that the signal finds it at its wait, not at its start.
  int feed = row.road == Road::Fifo ? open(input.c_str(), O_WRONLY | O_CLOEXEC) : pipe_ends[1];
  if (feed >= 0) {
    std::size_t done = 0;
    while (done < row.fed) {
      const ssize_t wrote = write(feed, row.bytes.data() + done, row.fed - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    for (int tries = 0; tries < 1000 && unread(feed) > 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Ending ending;
  int raw = 0;
  ending.running_when_signalled = waitpid(pid, &raw, WNOHANG) == 0;
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const Clock::time_point signalled = Clock::now();
  // A child already waited for owns its number no more: it may be another process's by now.
  if (ending.running_when_signalled) kill(pid, signal_number);
  pollfd ended{process, POLLIN, 0};
  if (ending.running_when_signalled) {
    const auto most = std::chrono::duration_cast<std::chrono::milliseconds>(kAtOnce).count();
    if (process < 0 || poll(&ended, 1, static_cast<int>(4 * most)) != 1) kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  ending.took = Clock::now() - signalled;
  if (process >= 0) close(process);
  if (feed >= 0) close(feed);
  ending.status = test_support::exit_status_of(raw);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path() != input) ending.left.push_back(entry.path().filename().string());
  }
  return ending;
}

TEST(ReaderSignals, AnEndingSignalEndsEveryRoadsWaitAndCountAtOnce) {
  signal(SIGPIPE, SIG_IGN);
  const std::vector<Row> table = rows();
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct Run {
    std::size_t row;
    int signal_number;
    Ending ending;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const int signal_number : signals) runs.push_back({i, signal_number, {}});
  }
  // A run a signal, side by side: each one's time is its own from signal to end.
  std::vector<std::thread> workers;
  for (std::size_t s = 0; s < std::size(signals); ++s) {
    workers.emplace_back([&, s] {
      for (std::size_t i = s; i < runs.size(); i += std::size(signals)) {
        runs[i].ending = signal_at_the_wait(table[runs[i].row], runs[i].signal_number);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const Run& run : runs) {
    const std::string what = table[run.row].what + ", " + strsignal(run.signal_number);
    ASSERT_TRUE(run.ending.running_when_signalled) << what << ": ended before the signal";
    EXPECT_EQ(run.ending.status, 128 + run.signal_number) << what;
    EXPECT_LT(run.ending.took, kAtOnce)
        << what << ": "
        << std::chrono::duration_cast<std::chrono::milliseconds>(run.ending.took).count()
        << " ms";
    EXPECT_TRUE(run.ending.left.empty()) << what << ": left " << run.ending.left.front();
  }
}

}  // namespace
}  // namespace sndconv::e2e
