#include "platform/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::platform {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

void write_all_of(const NewFile& file, const std::string& bytes) {
  ASSERT_TRUE(platform::write_file(file.handle, bytes).ok());
}

// Both ways a named file goes into place (the rename, and the link that stands in for it
// where a file system has no rename that refuses) take a free name and leave a taken one whole.
TEST(OutputFiles, NamedIntoPlaceTakesAFreeNameAndRefusesATakenOne) {
  using IntoPlace = HostStatus (*)(const std::string&, const std::string&);
  const IntoPlace ways[] = {
      [](const std::string& from, const std::string& to) {
        return rename_named_into_place(from, to, false);
      },
      link_named_into_place,
  };
  for (const IntoPlace into_place : ways) {
    TempDirectory directory(test_support::WorkingDirectory::Inside);
    write_file("new.tmp", "new");
    EXPECT_TRUE(into_place("new.tmp", "out.snd").ok());
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_FALSE(fs::exists("new.tmp"));

    write_file("second.tmp", "second");
    const HostStatus refused = into_place("second.tmp", "out.snd");
    EXPECT_TRUE(is_existing_name(refused));
    EXPECT_EQ(host_text(refused), "File exists");
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_EQ(read_file("second.tmp"), "second");  // the caller removes it
  }
}

// An unnamed file has no name until it is complete: nothing is in the directory before,
// and it takes a free name, refuses a taken one, or replaces it when asked.
TEST(OutputFiles, UnnamedFileAppearsOnlyWhenPutInPlace) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  const NewFile file = create_file_beside("out.snd");
  ASSERT_TRUE(file.ok());
  write_all_of(file, "made");
  const auto entries = [] {
    return std::distance(fs::directory_iterator("."), fs::directory_iterator());
  };
  if (file.hidden_path.empty()) {
    EXPECT_EQ(entries(), 0);
  }
  ASSERT_TRUE(put_into_place(file, "out.snd", false).ok());
  EXPECT_EQ(read_file("out.snd"), "made");
  EXPECT_EQ(entries(), 1);
  close_file(file.handle);

  const NewFile second = create_file_beside("out.snd");
  write_all_of(second, "again");
  EXPECT_TRUE(is_existing_name(put_into_place(second, "out.snd", false)));
  EXPECT_EQ(read_file("out.snd"), "made");
  EXPECT_TRUE(put_into_place(second, "out.snd", true).ok());
  EXPECT_EQ(read_file("out.snd"), "again");
  EXPECT_EQ(entries(), 1);  // no hidden name left behind by the replacement
  close_file(second.handle);
}

// What an output's path reaches, its links followed as the kernel follows them: a chain to its
// last target, a loop refused, and the names of this process's descriptors as descriptors.
TEST(OutputFiles, OutputPlacesAreTold) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("file", "x");
  fs::create_directory("folder");
  fs::create_directory("t");
  fs::create_symlink("file", "link");
  fs::create_symlink("nowhere/none", "dangling");
  fs::create_symlink("rel.snd", "t/mid");  // relative to t/, where it is
  fs::create_symlink("t/mid", "top");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  fs::create_directory_symlink("folder", "folder-link");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* path;
    PathKind kind;
    std::string target;
    Handle descriptor = kNoHandle;
  };
  const Case cases[] = {
      {"missing", PathKind::Missing, "missing"},
      {"file", PathKind::RegularFile, "file"},
      {"folder", PathKind::Directory, "folder"},
      {"link", PathKind::RegularFile, "./file"},          // followed to its target
      {"dangling", PathKind::Missing, "./nowhere/none"},  // the file it names
      {"top", PathKind::Missing, "./t/rel.snd"},          // a chain, to its last name
      {"folder-link/new", PathKind::Missing, "folder-link/new"},
      {"fifo", PathKind::Special, "fifo"},
      {"/dev/null", PathKind::Special, "/dev/null"},
      {"/dev/stdout", PathKind::Descriptor, "/proc/self/fd/1", 1},
      {"/dev/fd/2", PathKind::Descriptor, "/dev/fd/2", 2},
      {"/proc/self/fd/1", PathKind::Descriptor, "/proc/self/fd/1", 1},
  };
  for (const Case& c : cases) {
    const OutputPlace place = examine_output(c.path);
    EXPECT_TRUE(place.ok()) << c.path;
    EXPECT_EQ(place.kind, c.kind) << c.path;
    EXPECT_EQ(place.target, c.target) << c.path;
    EXPECT_EQ(place.descriptor, c.descriptor) << c.path;
  }
  EXPECT_TRUE(is_link_loop(examine_output("loop-a")));
  // One file, one key, whatever the spelling.
  const OutputPlace plain = examine_output("folder/take.snd");
  ASSERT_TRUE(plain.key);
  for (const char* same :
       {"folder-link/take.snd", "folder/../folder/take.snd", "./folder//take.snd"}) {
    EXPECT_EQ(examine_output(same).key, plain.key) << same;
  }
  EXPECT_NE(examine_output("take.snd").key, plain.key);
  EXPECT_FALSE(examine_output("nowhere/take.snd").key);
}

}  // namespace
}  // namespace sndconv::platform
