#include "platform/file_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/failing_host.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::platform {
namespace {

using test_support::AlwaysFails;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// Bytes that differ from their neighbours at every offset a piece could be cut at.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

struct Files {
  explicit Files(const TempDirectory& dir, const std::string& bytes) {
    write_file(dir / "in", bytes);
    from = ::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
    to = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  ~Files() {
    ::close(from);
    ::close(to);
  }
  int from = -1;
  int to = -1;
};

// The roads as the host leaves them: each refused in turn, the next takes the same bytes on.
struct Refusals {
  const char* what;
  bool kernel_copy_refused;
  bool send_file_refused;
  FileCopy::Road road;
};
constexpr Refusals kRefusals[] = {
    {"the kernel's copy", false, false, FileCopy::Road::KernelCopy},
    {"sendfile, the copy refused across file systems", true, false, FileCopy::Road::SendFile},
    {"the buffer, both refused", true, true, FileCopy::Road::Buffer},
};

TEST(FileCopy, EveryRoadMovesTheSameBytesFromAPositionToTheOutputsPosition) {
  constexpr std::size_t kBuffer = FileCopy::kBufferSize;
  // The most one call is asked for, made small.
  constexpr std::size_t kAtOnce = 5000;
  struct Case {
    std::size_t size;      // of the input
    std::int64_t from;     // where the move starts
    std::uint64_t count;   // asked for
    std::size_t moved;     // got
    bool lined_up = true;  // the output's place within a page the input's: else the buffer's
  };
  const Case cases[] = {
      {0, 0, 10, 0},
      {1, 0, 1, 1},
      {3000, 7, 2000, 2000},
      {3000, 7, 2000, 2000, false},
      {3000, 2999, 10, 1},                      // the input ends first
      {3000, 3000, 10, 0},
      {kBuffer + 5, 2, kBuffer + 3, kBuffer + 3},  // across the buffer's edge
      {kBuffer + 5, 2, kBuffer + 3, kBuffer + 3, false},
      {3 * kAtOnce + 9, 1, 3 * kAtOnce + 8, 3 * kAtOnce + 8},  // across what one call is asked
  };
  for (const Refusals& refusals : kRefusals) {
    SCOPED_TRACE(refusals.what);
    std::optional<AlwaysFails<&HostCalls::copy_file_range>> no_kernel_copy;
    std::optional<AlwaysFails<&HostCalls::sendfile>> no_send_file;
    if (refusals.kernel_copy_refused) no_kernel_copy.emplace(EXDEV);
    if (refusals.send_file_refused) no_send_file.emplace(EINVAL);
    for (const Case& c : cases) {
      TempDirectory dir;
      const std::string bytes = numbered_bytes(c.size);
      Files files(dir, bytes);
      // The output's position is where the bytes go, after what is there already.
      const std::string head(FileCopy::kPage + c.from + (c.lined_up ? 0 : 44), 'h');
      ASSERT_EQ(::write(files.to, head.data(), head.size()), static_cast<long>(head.size()));
      FileCopy copy(files.from, files.to, kAtOnce);
      const MovedBytes moved = copy.move(c.from, c.count);
      EXPECT_TRUE(moved.ok()) << c.size;
      EXPECT_EQ(moved.count, c.moved) << c.size;
      // (At the input's end each road in turn is asked whether it is the end.)
      if (c.moved > 0 && c.moved == c.count) {
        EXPECT_EQ(copy.road(), c.lined_up ? refusals.road : FileCopy::Road::Buffer) << c.size;
      }
      EXPECT_TRUE(read_file(dir / "out") ==
                  head + bytes.substr(static_cast<std::size_t>(c.from), c.moved))
          << c.size;
      // The input's own position is left where it was.
      EXPECT_EQ(::lseek(files.from, 0, SEEK_CUR), 0);
      EXPECT_EQ(::lseek(files.to, 0, SEEK_CUR), static_cast<off_t>(head.size() + c.moved));
    }
  }
}

// A road that gives nothing where the file holds more (a kernel's file that says it is
// empty) is not taken for the end: the next one goes on.
TEST(FileCopy, NothingGivenIsNoEndUntilTheBufferSaysSo) {
  struct GivesNothing {
    static long copy_range(int, long*, int, long*, std::size_t, unsigned int) { return 0; }
  };
  ScopedHostCall<long(int, long*, int, long*, std::size_t, unsigned int)> none(
      host_calls.copy_file_range, GivesNothing::copy_range);
  TempDirectory dir;
  Files files(dir, "samples");
  FileCopy copy(files.from, files.to);
  const MovedBytes moved = copy.move(0, 7);
  EXPECT_TRUE(moved.ok());
  EXPECT_EQ(moved.count, 7U);
  EXPECT_EQ(copy.road(), FileCopy::Road::SendFile);
  EXPECT_EQ(read_file(dir / "out"), "samples");
}

// The failures that the last road meets are told, with how far it came and which side failed.
TEST(FileCopy, TheBuffersFailuresAreToldWithTheirSide) {
  AlwaysFails<&HostCalls::copy_file_range> no_kernel_copy(EXDEV);
  AlwaysFails<&HostCalls::sendfile> no_send_file(EINVAL);
  const std::string bytes = numbered_bytes(3 * FileCopy::kBufferSize);
  {
    TempDirectory dir;
    Files files(dir, bytes);
    test_support::WritesFailAfter full(FileCopy::kBufferSize + 10, ENOSPC);
    const MovedBytes moved = FileCopy(files.from, files.to).move(0, bytes.size());
    EXPECT_EQ(moved, HostCondition::NoRoom);
    EXPECT_FALSE(moved.reading);
    EXPECT_EQ(moved.count, FileCopy::kBufferSize + 10);
  }
  {
    TempDirectory dir;
    Files files(dir, bytes);
    AlwaysFails<&HostCalls::pread> unreadable(EIO);
    const MovedBytes moved = FileCopy(files.from, files.to).move(0, bytes.size());
    EXPECT_EQ(moved, HostCondition::InputOutputError);
    EXPECT_TRUE(moved.reading);
    EXPECT_EQ(moved.count, 0U);
  }
}

}  // namespace
}  // namespace sndconv::platform
