#include "errors/error_reporter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/console.h"
#include "console/fake_host.h"
#include "files/channels.h"

namespace sndconv {
namespace {

using testing::FakeHost;
using testing::row_text;

TEST(ErrorReporter, KnownCodeSoundsTheToneAndExplainsItself) {
  FakeHost fake;
  Console console(fake.host());
  FileChannels channels;
  ErrorReporter reporter(console, channels);
  reporter.arm_error_reporter();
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

// The report's tone is the one sound_tone gives for 5000 Hz and 25 ticks.
TEST(ErrorReporter, ToneIsFiveThousandHertzForTwentyFiveTicks) {
  FakeHost reference;
  Console(reference.host()).sound_tone(5000, 25);
  ASSERT_EQ(reference.speaker.tones.size(), 1U);
  FakeHost fake;
  Console console(fake.host());
  FileChannels channels;
  ErrorReporter(console, channels).report_error(ErrorCode::DiskFull);
  ASSERT_EQ(fake.speaker.tones.size(), 1U);
  EXPECT_EQ(fake.speaker.tones[0], reference.speaker.tones[0]);
  EXPECT_EQ(fake.speaker.tones[0].first, 1193180 / 5000);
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
