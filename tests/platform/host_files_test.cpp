/*
 * Checks the host file functions against real files, directories, links and pipes instead of
 * replaced host calls. The tests work inside a temporary directory, so the short relative names
 * resolve there. A handle from an open or create is passed to the read, write, seek or cut under
 * test and then closed, and the results are compared as host conditions, byte counts and
 * positions. Where contents matter, the file is read back by name after the handle has done its
 * work.
 */
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::platform {
namespace {

namespace fs = std::filesystem;
using test_support::run_in_child;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

TEST(HostFiles, OpenConditions) {
  TempDirectory dir(WorkingDirectory::Inside);
  test_support::write_file("file.txt", "x");
  fs::create_directory("sub");
  // The link names itself, so resolving it can never reach a file.
  fs::create_symlink("loop", "loop");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  struct Case {
    std::string path;
    Access access;
    HostCondition condition;
  };
  // A missing last name and a missing directory both give ENOENT from the kernel, yet the expected
  // conditions differ. A plain file used as a directory counts as a missing directory. Linux
  // itself lets a directory be opened for reading, so that refusal has to come from open_file.
  const Case cases[] = {
      {"missing.txt", Access::ReadOnly, HostCondition::NoSuchFile},
      {"sub/missing.txt", Access::ReadWrite, HostCondition::NoSuchFile},
      {"nodir/missing.txt", Access::ReadOnly, HostCondition::NoSuchDirectory},
      {"file.txt/missing.txt", Access::WriteOnly, HostCondition::NoSuchDirectory},
      {"sub", Access::ReadOnly, HostCondition::NotPermitted},
      {"sub", Access::WriteOnly, HostCondition::NotPermitted},
      {"loop", Access::ReadOnly, HostCondition::NameUnusable},
      // Nobody reads the pipe: writing it cannot start, and the open does not wait.
      {"fifo", Access::WriteOnly, HostCondition::NoDevice},
      {"file.txt", Access::ReadWrite, HostCondition::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const OpenResult opened = open_file(c.path, c.access);
    EXPECT_EQ(opened.condition, c.condition);
    // The handle is non-negative exactly when the condition is None.
    EXPECT_EQ(opened.handle >= 0, c.condition == HostCondition::None);
    if (opened.handle >= 0) {
      EXPECT_EQ(close_file(opened.handle), HostCondition::None);
    }
  }
  EXPECT_EQ(create_file("nodir/new.txt").condition, HostCondition::NoSuchDirectory);
}

TEST(HostFiles, CreateKeepsAnExistingFile) {
  TempDirectory dir(WorkingDirectory::Inside);
  test_support::write_file("old.txt", "old bytes");
  const OpenResult created = create_file("old.txt");
  ASSERT_EQ(created.condition, HostCondition::None);
  EXPECT_EQ(close_file(created.handle), HostCondition::None);
  EXPECT_EQ(test_support::read_file("old.txt"), "old bytes");
}

TEST(HostFiles, CutAtThePosition) {
  TempDirectory dir(WorkingDirectory::Inside);
  test_support::write_file("f.txt", "0123456789");
  const OpenResult opened = open_file("f.txt", Access::ReadWrite);
  ASSERT_EQ(opened.condition, HostCondition::None);
  EXPECT_EQ(seek_file(opened.handle, 4, SeekFrom::Start).position, 4);
  // The cut takes its length from the handle's position: after the seek to 4, bytes 4 to 9 go and
  // "0123" stays.
  EXPECT_EQ(cut_file(opened.handle), HostCondition::None);
  EXPECT_EQ(seek_file(opened.handle, 0, SeekFrom::End).position, 4);
  EXPECT_EQ(close_file(opened.handle), HostCondition::None);
  EXPECT_EQ(test_support::read_file("f.txt"), "0123");
}

TEST(HostFiles, ReadAtAPositionLeavesTheHandlesOwn) {
  TempDirectory dir(WorkingDirectory::Inside);
  test_support::write_file("f.txt", "0123456789");
  const OpenResult opened = open_file("f.txt", Access::ReadOnly);
  ASSERT_EQ(opened.condition, HostCondition::None);
  char buffer[8] = {};
  const TransferResult middle = read_file_at(opened.handle, 6, buffer, 3);
  EXPECT_EQ(middle.condition, HostCondition::None);
  EXPECT_EQ(std::string(buffer, middle.count), "678");
  // Only offsets 8 and 9 remain of the ten bytes, so a request for eight gives two.
  EXPECT_EQ(read_file_at(opened.handle, 8, buffer, sizeof buffer).count, 2u);  // the end
  EXPECT_EQ(read_file_at(opened.handle, 20, buffer, sizeof buffer).count, 0u);
  EXPECT_EQ(seek_file(opened.handle, 0, SeekFrom::Current).position, 0);
  EXPECT_EQ(close_file(opened.handle), HostCondition::None);

  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // On Linux, opening a FIFO for both reading and writing doesn't wait for another process at the
  // other end.
  const OpenResult pipe = open_file("pipe", Access::ReadWrite);
  ASSERT_EQ(pipe.condition, HostCondition::None);
  EXPECT_EQ(read_file_at(pipe.handle, 0, buffer, 1).condition, HostCondition::NotSeekable);
  EXPECT_EQ(close_file(pipe.handle), HostCondition::None);
}

TEST(HostFiles, WritePastTheSizeLimitStoresWhatFits) {
  TempDirectory dir(WorkingDirectory::Inside);
  // The size limit and the signal setting apply to a whole process, so a child takes them on and
  // the other tests keep theirs. Its exit value tells which step went wrong.
  const int result = run_in_child([] {
    // By default this signal ends the process; ignored, it lets the write fail with an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const OpenResult created = create_file("out.txt");
    if (created.condition != HostCondition::None) return 1;
    const TransferResult first = write_file(created.handle, std::string(60, 'a'));
    // With 60 of the 100 bytes used, 40 of these 60 fit: the count reports them along with NoRoom.
    // The third write then starts at the limit and stores nothing.
    const TransferResult second = write_file(created.handle, std::string(60, 'b'));
    const TransferResult third = write_file(created.handle, "c");
    if (first.count != 60 || first.condition != HostCondition::None) return 2;
    if (second.count != 40 || second.condition != HostCondition::NoRoom) return 3;
    if (third.count != 0 || third.condition != HostCondition::NoRoom) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(test_support::read_file("out.txt"), std::string(60, 'a') + std::string(40, 'b'));
}

TEST(HostFiles, WorkingDirectory) {
  TempDirectory dir(WorkingDirectory::Inside);
  EXPECT_EQ(working_directory(), fs::current_path().string());
  fs::create_directory("gone");
  fs::current_path("gone");
  // The process still stands in the removed directory, which no longer has a path to report.
  fs::remove("../gone");
  EXPECT_EQ(working_directory(), std::nullopt);
  // Relative names can't be resolved from a removed directory, so the process returns to one that
  // exists.
  fs::current_path(dir.path());
}

}  // namespace
}  // namespace sndconv::platform
