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
using test_support::TempDirectory;
using test_support::read_file;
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

TEST(OutputFiles, OutputPlacesAreTold) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("file", "x");
  fs::create_directory("folder");
  fs::create_symlink("file", "link");
  fs::create_symlink("nowhere/none", "dangling");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* path;
    PathKind kind;
    std::string target;
  };
  const std::string here = fs::current_path().string();
  const Case cases[] = {
      {"missing", PathKind::Missing, "missing"},
      {"file", PathKind::RegularFile, "file"},
      {"folder", PathKind::Directory, "folder"},
      {"link", PathKind::RegularFile, here + "/file"},   // followed to its target
      {"dangling", PathKind::Missing, "./nowhere/none"},  // the file it names
      {"fifo", PathKind::Special, "fifo"},
      {"/dev/null", PathKind::Special, "/dev/null"},
  };
  for (const Case& c : cases) {
    const OutputPlace place = examine_output(c.path);
    EXPECT_EQ(place.kind, c.kind) << c.path;
    EXPECT_EQ(place.target, c.target) << c.path;
  }
}

}  // namespace
}  // namespace sndconv::platform
