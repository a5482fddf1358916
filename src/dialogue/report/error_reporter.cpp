/*
 * Turns a failure code into the text the user sees and into the exit status. The caller passes the
 * status from report_error to end_program, which closes the channels, silences the tone and
 * flushes the console. A DeviceFailure during the closing goes to fatal_report, and its code
 * replaces the status. Both kinds of report also offer a one-line diagnostic to StandardOutput,
 * which drops it while output is on the screen.
 */
#include "dialogue/report/error_reporter.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "dialogue/channels/channels.h"
#include "dialogue/console/console.h"
#include "dialogue/console/return_to_system.h"
#include "dialogue/device_failure/device_failure.h"
#include "dialogue/report/error_message_table.h"

namespace sndconv {

namespace {

constexpr int kToneFrequency = 5000;
constexpr float kToneTicks = 25;
constexpr const char* kModuleName = "SNDCONV ";  // eight characters

// "sndconv: error 53: file not found", or "sndconv: error 55" when there are no words for it.
std::string diagnostic(ErrorCode code, std::string_view words) {
  std::string line = "sndconv: error " + std::to_string(code_number(code));
  if (!words.empty()) {
    line += ": ";
    line += words;
  }
  return line;
}

}  // namespace

ErrorReporter::ErrorReporter(Console& console, FileChannels& channels)
    : console_(console), channels_(channels) {}

int ErrorReporter::report_error(ErrorCode code) {
  // Set before the first print, so active() is already true if printing the report throws.
  active_ = true;
  const auto number = static_cast<float>(code_number(code));
  console_.print_line("");
  for (const ErrorMessage& entry : ErrorMessageTable) {
    // A code with no entry runs off the end of the loop to the "unexplainable" text. That includes
    // 55, although failure_name has a name for it.
    if (entry.code != code_number(code)) continue;
    // Returns without waiting for the tone's end, so the explanation appears while it sounds.
    console_.tone().sound(kToneFrequency, kToneTicks);
    console_.print_text("You created an error code ");
    console_.print_number(number);
    console_.end_line();
    console_.print_text("which means ");
    console_.print_text(entry.message);
    console_.print_line("!");
    console_.print_line("");
    console_.print_line("");
    console_.output().diagnostic_line(diagnostic(code, entry.message));
    return code_number(code);
  }
  console_.print_text("Error code ");
  console_.print_number(number);
  console_.print_text(". Error code ");
  console_.print_number(number);
  console_.print_line(" is unexplainable.");
  console_.output().diagnostic_line(diagnostic(code, {}));
  return code_number(code);
}

int ErrorReporter::end_program(int exit_status, EndingStage stage) {
  try {
    channels_.close_all();
  } catch (const DeviceFailure& failure) {
    const ErrorCode code = failure.code();
    fatal_report(code, stage);
    // If a report of 53 is followed by a close that fails with 61, the program exits with 61.
    exit_status = code_number(code);
  }
  console_.tone().silence();
  console_.flush();
  return exit_status;
}

void ErrorReporter::fatal_report(ErrorCode code, EndingStage stage) {
  // The address: the failure's code, then the stage of the ending it came in.
  char address[16];
  // DiskFull (61) after a report gives "003D:0002": nine characters and the NUL, well within the
  // buffer.
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(code_number(code)),
                static_cast<unsigned>(stage));
  std::string report = "\r\n";
  report += failure_name(code);
  report += " in line No line number in module ";
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  console_.os_console_write(report);
  console_.output().diagnostic_line(diagnostic(code, failure_name(code)));
  // close_all has closed every channel, the failing one included.
  if (console_.state().at_terminal()) wait_to_return_to_system(console_);
}

}  // namespace sndconv
