/*
 * Runs the error reporter on a fake console and speaker, then reads back the screen rows, the
 * recorded tones and the returned number.
 */
#include "errors/error_reporter.h"

#include <gtest/gtest.h>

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
  // Leaves row 1 unfinished, to show that the report starts on a row of its own.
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

TEST(ErrorReporter, OtherCodesAreUnexplainableAndSilent) {
  for (const int code : {5, 6, 55, 62, 255}) {
    // A fresh set for each code, so that the tones and row 2 come from that code alone.
    FakeHost fake;
    Console console(fake.host());
    FileChannels channels;
    ErrorReporter reporter(console, channels);
    EXPECT_EQ(reporter.report_error(static_cast<ErrorCode>(code)), code);
    EXPECT_TRUE(fake.speaker.tones.empty());
    // A space on both sides of the number: 5 gives "Error code  5 . Error code  5  is
    // unexplainable."
    const std::string number = " " + std::to_string(code) + " ";
    EXPECT_EQ(row_text(console.grid(), 2),
              "Error code " + number + ". Error code " + number + " is unexplainable.");
  }
}

}  // namespace
}  // namespace sndconv
