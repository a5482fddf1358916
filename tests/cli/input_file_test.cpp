// A pipe as the core's byte source: kept whole it is read again from anywhere; read only
// onward, its scratch file holds a ring of its last bytes, whose every byte reads back as the
// pipe gave it across the ring's edge, and a read further back fails in words that say why.

#include "cli/input_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_failure.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::cli {
namespace {

// A pipe that gives `bytes` and then ends, and the name it is opened by.
class FedPipe {
 public:
  explicit FedPipe(std::string bytes) {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    writer_ = std::thread([this, bytes = std::move(bytes)] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t wrote = write(ends_[1], bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
      }
      close(ends_[1]);
    });
  }
  // The reading end closed first, so that a writer left with bytes no test read ends (EPIPE).
  ~FedPipe() {
    close(ends_[0]);
    writer_.join();
  }
  std::string name() const { return "/proc/self/fd/" + std::to_string(ends_[0]); }

 private:
  int ends_[2] = {-1, -1};
  std::thread writer_;
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  return bytes;
}

std::string read_at(InputFile& input, std::uint64_t position, std::size_t count) {
  input.seek(position);
  std::string bytes(count, '\0');
  bytes.resize(input.read(std::span<char>(bytes.data(), bytes.size())));
  return bytes;
}

TEST(InputFile, APipeReadOnwardKeepsOnlyAWindowOfItsLastBytes) {
  signal(SIGPIPE, SIG_IGN);
  const std::size_t size = 2 * kPipeWindow + kPipeWindow / 3;
  const std::string bytes = pattern(size);
  FedPipe pipe(bytes);
  InputFile input(pipe.name(), nullptr);
  EXPECT_TRUE(input.keeps_all());
  input.keep_all(false);
  EXPECT_FALSE(input.keeps_all());
  // Pieces of an odd size, so that some straddle the ring's edge; the read-ahead's size too.
  for (std::size_t at = 0; at < size;) {
    const std::size_t count = at % 3 == 0 ? 300007 : (1 << 18) + 5;
    const std::string got = read_at(input, at, count);
    ASSERT_EQ(got, bytes.substr(at, count)) << at;
    at += got.size();
  }
  EXPECT_EQ(input.length(), size);
  // The oldest byte kept, and across the edge from there, read again; one before it not.
  const std::uint64_t oldest = size - kPipeWindow;
  EXPECT_EQ(read_at(input, oldest, 1 << 20), bytes.substr(oldest, 1 << 20));
  EXPECT_EQ(read_at(input, size - 10, 100), bytes.substr(size - 10));
  try {
    read_at(input, oldest - 1, 2);
    ADD_FAILURE() << "a byte before the window read";
  } catch (const FileFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("a pipe cannot be read twice"), std::string::npos)
        << failure.what();
  }
  // Too late to keep it whole: it stays a ring.
  input.keep_all(true);
  EXPECT_FALSE(input.keeps_all());
}

// Once its reader only reads on, a pipe's bytes are handed on as they come: what was kept
// before is read again, what came after is not, and nothing more is kept.
TEST(InputFile, APipeHandedOnAsItComesKeepsWhatCameBeforeAndNothingAfter) {
  signal(SIGPIPE, SIG_IGN);
  const std::size_t size = kPipeWindow / 2 + 12345;
  const std::string bytes = pattern(size);
  FedPipe pipe(bytes);
  InputFile input(pipe.name(), nullptr);
  input.keep_all(false);
  EXPECT_EQ(read_at(input, 0, 4000), bytes.substr(0, 4000));
  const std::uint64_t kept = 4000;  // the read-ahead may have kept more: at least this
  input.read_on_only();
  input.keep_all(true);  // too late: the pipe goes on as it comes
  EXPECT_FALSE(input.keeps_all());
  EXPECT_EQ(read_at(input, 10, 100), bytes.substr(10, 100));
  std::string rest;
  input.seek(kept);
  for (std::string piece(70001, '\0');;) {
    const std::size_t got = input.read(std::span<char>(piece.data(), piece.size()));
    if (got == 0) break;
    rest.append(piece, 0, got);
  }
  EXPECT_TRUE(rest == bytes.substr(kept)) << rest.size();
  try {
    read_at(input, size - 5, 2);
    ADD_FAILURE() << "a byte handed on read again";
  } catch (const FileFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("went back"), std::string::npos) << failure.what();
  }
}

TEST(InputFile, APipeKeptWholeIsReadAgainFromAnywhere) {
  signal(SIGPIPE, SIG_IGN);
  const std::size_t size = kPipeWindow + kPipeWindow / 2;
  const std::string bytes = pattern(size);
  FedPipe pipe(bytes);
  InputFile input(pipe.name(), nullptr);
  EXPECT_EQ(read_at(input, 0, 1000), bytes.substr(0, 1000));
  EXPECT_EQ(input.length(), size);
  EXPECT_EQ(read_at(input, 0, size), bytes);
  EXPECT_EQ(read_at(input, kPipeWindow - 3, 6), bytes.substr(kPipeWindow - 3, 6));
}

// A regular file is read by position by many threads at once, each read leaving the others'
// places and the input's own position alone, to the end and no further; a pipe is not.
TEST(InputFile, OnlyARegularFileIsReadByPositionFromManyThreadsAtOnce) {
  test_support::TempDirectory dir;
  const std::size_t size = (std::size_t{1} << 20) + 7;
  const std::string bytes = pattern(size);
  test_support::write_file(dir / "in", bytes);
  InputFile input((dir / "in").string(), nullptr);
  const PositionedReads* reads = input.positioned_reads();
  ASSERT_NE(reads, nullptr);
  input.seek(5);
  std::vector<std::string> got(8);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < got.size(); ++i) {
    readers.emplace_back([&, i] {
      // Each thread's range ends past the last; the last's past the file's end.
      const std::size_t from = i * (size / got.size());
      got[i].resize(size / got.size() + 100);
      got[i].resize(reads->read_at(from, std::span<char>(got[i].data(), got[i].size())));
    });
  }
  for (std::thread& reader : readers) reader.join();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::size_t from = i * (size / got.size());
    EXPECT_EQ(got[i], bytes.substr(from, size / got.size() + 100)) << i;
  }
  EXPECT_EQ(input.position(), 5U);
  EXPECT_EQ(read_at(input, 5, 10), bytes.substr(5, 10));

  FedPipe pipe(bytes);
  InputFile piped(pipe.name(), nullptr);
  EXPECT_EQ(piped.positioned_reads(), nullptr);
  EXPECT_EQ(piped.length(), size);  // read whole into its scratch file: still not a file's
  EXPECT_EQ(piped.positioned_reads(), nullptr);
}

}  // namespace
}  // namespace sndconv::cli
