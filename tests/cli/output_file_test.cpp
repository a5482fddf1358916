#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_failure.h"
#include "failure/program_end.h"
#include "support/directory_names.h"
#include "support/failing_host.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::cli {
namespace {

namespace fs = std::filesystem;
using test_support::FileSystemAs;
using test_support::FileSystemKind;
using test_support::read_file;
using test_support::TempDirectory;

class StopAt final : public StopCheck {
 public:
  explicit StopAt(int status) : status_(status) {}
  int stop_status() override { return status_; }

 private:
  int status_;
};

// What became of out.snd ("" when it is not there) and what else is in the directory.
struct Outcome {
  std::string bytes;
  std::vector<std::string> names;
  std::string failure;  // the FileFailure's words, or "end <status>" for a ProgramEnd
};

// Makes out.snd (over `old` unless it is empty, then with -f), writes "new bytes" with the
// header's place written last, and puts it in place; `meanwhile` runs before anything has
// reached the file.
Outcome make_output(const std::string& old, const std::function<void()>& meanwhile,
                    StopCheck& stop) {
  if (!old.empty()) {
    test_support::write_file("out.snd", old);
    fs::permissions("out.snd", fs::perms(0640));
  }
  Outcome outcome;
  try {
    OutputFile output("out.snd", std::nullopt, {.replace = !old.empty()});
    output.write("??? bytes");
    meanwhile();
    output.write_at(0, "new");
    output.close();
    output.commit(stop);
  } catch (const FileFailure& failure) {
    outcome.failure = failure.what();
  } catch (const ProgramEnd& end) {
    outcome.failure = "end " + std::to_string(end.exit_status);
  }
  outcome.names = test_support::names_in(".");
  if (fs::exists("out.snd")) outcome.bytes = read_file("out.snd");
  return outcome;
}

// On every kind of file system the output appears whole or not at all: a stop before it is
// put in place, a medium that fills, a name taken while it was made leave the old file as it
// was and nothing else behind; a replaced file keeps its mode.
TEST(OutputFile, AppearsWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::string old;
    std::function<void()> meanwhile;
    int stop_status;
    Outcome expected;
  };
  const auto nothing = [] {};
  const auto theirs = [] { test_support::write_file("out.snd", "theirs"); };
  const Case cases[] = {
      {"a new file", "", nothing, 0, {"new bytes", {"out.snd"}, ""}},
      {"a replaced file", "old", nothing, 0, {"new bytes", {"out.snd"}, ""}},
      {"a stop before the new file is put in place", "", nothing, 143, {"", {}, "end 143"}},
      {"a stop before the old is replaced", "old", nothing, 130, {"old", {"out.snd"}, "end 130"}},
      {"taken meanwhile", "", theirs, 0, {"theirs", {"out.snd"}, "File exists (-f replaces it)"}},
  };
  for (const FileSystemKind kind : test_support::kFileSystemKinds) {
    const FileSystemAs file_system(kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(test_support::name_of(kind)) + ": " + c.what);
      TempDirectory directory(test_support::WorkingDirectory::Inside);
      StopAt stop(c.stop_status);
      const Outcome outcome = make_output(c.old, c.meanwhile, stop);
      EXPECT_EQ(outcome.failure, c.expected.failure);
      EXPECT_EQ(outcome.bytes, c.expected.bytes);
      EXPECT_EQ(outcome.names, c.expected.names);
      if (!c.old.empty() && outcome.bytes == "new bytes") {
        EXPECT_EQ(fs::status("out.snd").permissions(), fs::perms(0640));
      }
    }
  }
}

// A medium that fills before the output's first byte or part way through fails the file with
// the host's words and leaves the old file whole.
TEST(OutputFile, AFullMediumLeavesTheOldFile) {
  for (const FileSystemKind kind : test_support::kFileSystemKinds) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{5}}) {
      SCOPED_TRACE(std::string(test_support::name_of(kind)) + ", room " + std::to_string(room));
      const FileSystemAs file_system(kind);
      TempDirectory directory(test_support::WorkingDirectory::Inside);
      StopAt never(0);
      std::optional<test_support::WritesFailAfter> full;
      const auto fill = [&] { full.emplace(room, ENOSPC); };
      const Outcome outcome = make_output("old", fill, never);
      EXPECT_EQ(outcome.failure, "No space left on device");
      EXPECT_EQ(outcome.bytes, "old");
      EXPECT_EQ(outcome.names, std::vector<std::string>{"out.snd"});
    }
  }
}

// A device is written as it is: one that takes nothing fails the file at the copy.
// As root, a node of the test's own, never the system's.
TEST(OutputFile, ADeviceThatTakesNothingFails) {
  StopAt never(0);
  const TempDirectory dir;
  std::string full = "/dev/full";
  if (geteuid() == 0) {
    full = (dir / "full").string();
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  OutputFile output(full, std::nullopt, {});
  output.write("bytes");
  try {
    output.commit(never);
    ADD_FAILURE() << "no failure";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.subject(), full);
    EXPECT_STREQ(failure.what(), "No space left on device");
  }
}

// Standard output whose reader has gone ends the program quietly, as a pipe's writer ends,
// whatever standard output is.
TEST(OutputFile, StandardOutputsReaderGoneEndsTheProgram) {
  StopAt never(0);
  OutputFile output("-", std::nullopt, {});
  output.write("bytes");
  const test_support::WritesFailAfter reader_gone(0, EPIPE);
  try {
    output.commit(never);
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 128 + 13);
  }
}

}  // namespace
}  // namespace sndconv::cli
