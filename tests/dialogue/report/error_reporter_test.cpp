#include "dialogue/report/error_reporter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>
#include <utility>

#include "dialogue/channels/channels.h"
#include "dialogue/console/console.h"
#include "support/child_process.h"
#include "support/console_fakes.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::FakeHost;
using test_support::row_text;

TEST(ErrorReporter, KnownCodeSoundsTheToneAndExplainsItself) {
  FakeHost fake;
  Console console(fake.host());
  FileChannels channels;
  ErrorReporter reporter(console, channels);
  console.print_text("typed");
  EXPECT_EQ(reporter.report_error(ErrorCode::FileNotFound), 53);
  EXPECT_TRUE(reporter.active());
  ASSERT_EQ(fake.speaker.tones.size(), 1U);
  EXPECT_EQ(row_text(console.grid(), 1), "typed");
  EXPECT_EQ(row_text(console.grid(), 2), "You created an error code  53");
  EXPECT_EQ(row_text(console.grid(), 3), "which means file not found!");
  EXPECT_EQ(console.state().row, 6);  // two empty lines follow
  EXPECT_EQ(reporter.end_program(53, EndingStage::AfterReport), 53);
  EXPECT_GE(fake.speaker.stops, 1);  // the tone does not outlive the program
}

// Every code the reporter explains, in its own words: the two lines on the screen, and the one
// line on standard error that goes with them when standard output is redirected.
TEST(ErrorReporter, EveryExplainedCodeInItsOwnWords) {
  const std::pair<int, std::string> table[] = {
      {7, "out of memeory"},
      {14, "out of string space"},
      {51, "internal error"},
      {52, "bad filename/number"},
      {53, "file not found"},
      {61, "disk full"},
      {64, "bad filename"},
      {70, "permission denied - check attributes and share status"},
      {72, "disk media error"},
      {75, "path file access error"},
      {76, "path not found"},
  };
  for (const auto& [code, words] : table) {
    SCOPED_TRACE(code);
    for (const bool redirected : {false, true}) {
      FakeHost fake;
      Console console(fake.host(80, 25, redirected));
      FileChannels channels;
      ErrorReporter reporter(console, channels);
      EXPECT_EQ(reporter.report_error(static_cast<ErrorCode>(code)), code);
      const std::string lines = "You created an error code  " + std::to_string(code) +
                                " \r\nwhich means " + words + "!\r\n";
      if (redirected) {
        EXPECT_EQ(fake.out.bytes(), "\r\n" + lines + "\r\n\r\n");
        EXPECT_EQ(fake.diagnostics.bytes(), "sndconv: error " + std::to_string(code) + ": " +
                                                words + "\n");
      } else {
        EXPECT_EQ(row_text(console.grid(), 2), "You created an error code  " + std::to_string(code));
        EXPECT_EQ(row_text(console.grid(), 3), "which means " + words + "!");
        EXPECT_EQ(fake.diagnostics.bytes(), "");  // the person sees the screen
      }
    }
  }
}

// The report's tone is the one the console's tone gives for 5000 Hz and 25 ticks.
TEST(ErrorReporter, ToneIsFiveThousandHertzForTwentyFiveTicks) {
  FakeHost reference;
  Console(reference.host()).tone().sound(5000, 25);
  ASSERT_EQ(reference.speaker.tones.size(), 1U);
  FakeHost fake;
  Console console(fake.host());
  FileChannels channels;
  ErrorReporter(console, channels).report_error(ErrorCode::DiskFull);
  ASSERT_EQ(fake.speaker.tones.size(), 1U);
  EXPECT_EQ(fake.speaker.tones[0], reference.speaker.tones[0]);
  EXPECT_EQ(fake.speaker.tones[0].first, 1193180 / 5000);
}

// A write-out that fails as the program ends gets the fatal report on the screen, here on a
// screen exactly as wide as its line: the line fills one row and nothing of it moves on.
TEST(ErrorReporter, FatalReportOnTheScreen) {
  const std::string line =
      "Disk full in line No line number in module SNDCONV  at address 003D:0001";
  test_support::TempDirectory dir(test_support::WorkingDirectory::Inside);
  const int status = test_support::run_in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t usual = limit.rlim_cur;
    limit.rlim_cur = 10;  // the .snd file's buffered bytes do not fit at the end
    setrlimit(RLIMIT_FSIZE, &limit);
    FakeHost fake;
    fake.keys.gap();  // typed after the pause, so it is not discarded
    fake.keys.text("q");
    Console console(fake.host(static_cast<int>(line.size()), 25));
    FileChannels channels;
    channels.create_output("out.snd");
    channels.write_bytes(kOutputChannel, std::string(100, 'a'));
    ErrorReporter reporter(console, channels);
    const int result = reporter.end_program(0, EndingStage::NormalEnd);
    limit.rlim_cur = usual;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string rows;
    for (int row = 1; row <= 5; ++row) rows += row_text(console.grid(), row) + "\n";
    test_support::write_file("rows.txt", rows);
    return result;
  });
  EXPECT_EQ(status, 61);
  EXPECT_EQ(test_support::read_file("rows.txt"),
            "\n" + line + "\n\nHit any key to return to system\n\n");
  EXPECT_EQ(test_support::read_file("out.snd"), std::string(10, 'a'));
}

TEST(ErrorReporter, OtherCodesAreUnexplainableAndSilent) {
  for (const int code : {5, 6, 55, 62, 255}) {
    FakeHost fake;
    Console console(fake.host());
    FileChannels channels;
    ErrorReporter reporter(console, channels);
    EXPECT_EQ(reporter.report_error(static_cast<ErrorCode>(code)), code);
    EXPECT_TRUE(fake.speaker.tones.empty());
    const std::string number = " " + std::to_string(code) + " ";
    EXPECT_EQ(row_text(console.grid(), 2),
              "Error code " + number + ". Error code " + number + " is unexplainable.");
  }
  FakeHost fake;
  Console console(fake.host(80, 25, true));
  FileChannels channels;
  ErrorReporter(console, channels).report_error(ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(fake.diagnostics.bytes(), "sndconv: error 55\n");
}

}  // namespace
}  // namespace sndconv
