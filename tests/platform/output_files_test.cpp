#include "platform/output_files.h"

#include <gtest/gtest.h>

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

// Both ways into place (the rename, and the link that stands in for it where a file system
// has no rename that refuses) take a free name and leave an existing one whole.
TEST(OutputFiles, IntoPlaceTakesAFreeNameAndRefusesATakenOne) {
  using IntoPlace = std::string (*)(const std::string&, const std::string&);
  const IntoPlace ways[] = {
      [](const std::string& from, const std::string& to) {
        return rename_into_place(from, to, false);
      },
      link_into_place,
  };
  for (const IntoPlace into_place : ways) {
    TempDirectory directory(test_support::WorkingDirectory::Inside);
    write_file("new.tmp", "new");
    EXPECT_EQ(into_place("new.tmp", "out.snd"), "");
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_FALSE(fs::exists("new.tmp"));

    write_file("second.tmp", "second");
    EXPECT_NE(into_place("second.tmp", "out.snd"), "");
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_EQ(read_file("second.tmp"), "second");  // the caller removes it
  }
}

}  // namespace
}  // namespace sndconv::platform
