// Every byte source a front end hands the core keeps the contract of convert/byte_stream.h:
// a read gives its whole buffer unless the input ends, whatever the reads' sizes and however
// they fall on the source's own blocks (a read-ahead window, a pipe's blocks); the bytes are
// the input's, its length its length, and a seekable source reads the same bytes wherever it
// is put. The same table for each: the tests' in-memory source, the command line's input
// file on a regular file, a named pipe and a pipe, and the dialogue's input channel.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/input_file.h"
#include "convert/byte_stream.h"
#include "dialogue/channel_streams.h"
#include "dialogue/channels/channels.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;
using test_support::WorkingDirectory;

// Writes `bytes` to the descriptor `open_end` gives, from a thread of its own, then closes it:
// a pipe's other end.
class PipeWriter {
 public:
  PipeWriter(std::function<int()> open_end, std::string bytes)
      : thread_([open_end = std::move(open_end), bytes = std::move(bytes)] {
          // A reader that leaves early (a failing test) ends the writing, not the process.
          sigset_t pipe_signal;
          sigemptyset(&pipe_signal);
          sigaddset(&pipe_signal, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
          const int fd = open_end();
          std::string_view left = bytes;
          while (fd >= 0 && !left.empty()) {
            const ssize_t put = ::write(fd, left.data(), left.size());
            if (put <= 0) break;
            left.remove_prefix(static_cast<std::size_t>(put));
          }
          if (fd >= 0) ::close(fd);
        }) {}
  ~PipeWriter() { thread_.join(); }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

 private:
  std::thread thread_;
};

// A source of `bytes` on one road, with what it needs kept alive beside it.
struct Road {
  std::unique_ptr<PipeWriter> writer;
  std::unique_ptr<FileChannels> channels;
  std::unique_ptr<ByteSource> source;
  SeekableSource* seekable = nullptr;  // the source again where it can seek
};

// `road` with `source` as its source, which can seek.
Road with_seekable(Road road, std::unique_ptr<SeekableSource> source) {
  road.seekable = source.get();
  road.source = std::move(source);
  return road;
}

Road in_memory(const std::string& bytes) {
  return with_seekable({}, std::make_unique<test_support::MemorySource>(bytes));
}

Road regular_file(const std::string& bytes) {
  test_support::write_file("in.raw", bytes);
  return with_seekable({}, std::make_unique<cli::InputFile>("in.raw", nullptr));
}

Road named_pipe(const std::string& bytes) {
  if (::mkfifo("in.raw", 0600) != 0) throw std::runtime_error("mkfifo failed");
  Road road;
  // The writer's open waits for the input file's open for reading, and that for the writer's.
  road.writer = std::make_unique<PipeWriter>(
      [] { return ::open("in.raw", O_WRONLY | O_CLOEXEC); }, bytes);
  return with_seekable(std::move(road), std::make_unique<cli::InputFile>("in.raw", nullptr));
}

// A pipe no name leads to but the process's own descriptor, as a shell's `|` gives one.
Road unnamed_pipe(const std::string& bytes) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Road road;
  road.writer = std::make_unique<PipeWriter>([fd = ends[1]] { return fd; }, bytes);
  auto source =
      std::make_unique<cli::InputFile>("/proc/self/fd/" + std::to_string(ends[0]), nullptr);
  ::close(ends[0]);
  return with_seekable(std::move(road), std::move(source));
}

Road input_channel(const std::string& bytes) {
  test_support::write_file("in.raw", bytes);
  Road road;
  road.channels = std::make_unique<FileChannels>();
  road.source = std::make_unique<ChannelInput>(*road.channels, "in.raw");
  return road;
}

struct RoadCase {
  const char* name;
  Road (*make)(const std::string& bytes);
};

constexpr RoadCase kRoads[] = {
    {"in memory", in_memory}, {"regular file", regular_file}, {"named pipe", named_pipe},
    {"pipe", unnamed_pipe},   {"input channel", input_channel},
};

// Larger than the input file's read-ahead window (256 KiB) twice and its pipe blocks (64 KiB)
// many times, at no multiple of either; and nothing at all.
const std::size_t kSizes[] = {600'001, 0};
// Read sizes that fall across those blocks' edges.
const std::size_t kReads[] = {1, 4095, 65'537, 262'145, 3, 300'000};

TEST(ByteSourceContract, EveryRoadGivesEveryByteWhateverTheReadsSizes) {
  for (const RoadCase& road_case : kRoads) {
    for (const std::size_t size : kSizes) {
      SCOPED_TRACE(std::string(road_case.name) + ", " + std::to_string(size) + " bytes");
      TempDirectory dir(WorkingDirectory::Inside);
      const std::string bytes = test_support::sample_pattern(size, 7);
      Road road = road_case.make(bytes);
      std::string got;
      for (std::size_t i = 0;; ++i) {
        const std::size_t wanted = kReads[i % std::size(kReads)];
        std::string buffer(wanted, '\0');
        const std::size_t count = road.source->read(buffer);
        ASSERT_EQ(count, std::min(wanted, bytes.size() - got.size())) << "read " << i;
        got.append(buffer, 0, count);
        if (count < wanted) break;
      }
      EXPECT_TRUE(got == bytes);
      std::string after(10, '\0');
      EXPECT_EQ(road.source->read(after), 0U) << "a read after the end";
      EXPECT_EQ(road.source->length(), bytes.size());
      road.source->close();
      if (road.channels) road.channels->close_all();
    }
  }
}

TEST(ByteSourceContract, ASeekableRoadReadsTheSameBytesWhereverItIsPut) {
  for (const RoadCase& road_case : kRoads) {
    TempDirectory dir(WorkingDirectory::Inside);
    const std::string bytes = test_support::sample_pattern(600'001, 7);
    Road road = road_case.make(bytes);
    if (road.seekable == nullptr) continue;
    SCOPED_TRACE(road_case.name);
    SeekableSource& source = *road.seekable;
    // Forward past the read-ahead window, back inside it, back to the start, to the end.
    for (const std::uint64_t at : {300'000U, 262'143U, 5U, 0U, 599'990U, 600'001U, 123U}) {
      source.seek(at);
      std::string buffer(5000, '\0');
      const std::size_t count = source.read(buffer);
      const std::size_t expected = std::min<std::size_t>(5000, bytes.size() - at);
      ASSERT_EQ(count, expected) << "at " << at;
      EXPECT_TRUE(buffer.substr(0, count) == bytes.substr(at, count)) << "at " << at;
      EXPECT_EQ(source.position(), at + count) << "at " << at;
    }
    // A pipe's length is known once it has ended, and the reads above have met its end.
    EXPECT_EQ(source.known_length(), std::optional<std::uint64_t>(bytes.size()));
    source.close();
  }
}

}  // namespace
}  // namespace sndconv
