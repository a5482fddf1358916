/*
 * Drives a whole run: the opening screens, the three names, the RIFF probe, one of the two
 * conversions and the farewell. main_flow handles no failures itself; what it throws unwinds to
 * run_converter, which gets a status from the reporter for a DeviceFailure or Failure and takes
 * the one a ProgramEnd carries. Each return then passes through end_program, where the channels
 * are closed.
 */
#include "dialogue/run_converter.h"

#include <string>

#include "convert/job.h"
#include "convert/probe.h"
#include "convert/snd_header.h"
#include "dialogue/channel_streams.h"
#include "dialogue/channels/channels.h"
#include "dialogue/console/console.h"
#include "dialogue/console/questions.h"
#include "dialogue/conversion_screens.h"
#include "dialogue/report/dialogue_code.h"
#include "dialogue/report/error_reporter.h"
#include "dialogue/screens.h"
#include "failure/program_end.h"

namespace sndconv {

namespace {

template <typename Lines>
void print_lines(Console& console, const Lines& lines) {
  for (const std::string_view line : lines) console.print_line(line);
}

// The three answers. Asked again, from a cleared screen, while the two file names are the
// same text.
Job ask_names(Console& console) {
  Job job;
  do {
    console.clear_screen();
    print_lines(console, screens::kBanner);
    print_lines(console, screens::kInstructionScreen);
    job.input = ask_text(console, screens::kInputPrompt);
    job.output = ask_text(console, screens::kSndPrompt);
    job.header_name = ask_text(console, screens::kEmbedPrompt);
  } while (job.input == job.output);
  // A longer name loses its beginning, not its end.
  if (job.header_name.size() > SndHeader::kNameSize) {
    // Removes just the excess from the front: a name three bytes too long loses its first three
    // bytes. The file names in job stay whole.
    job.header_name.erase(0, job.header_name.size() - SndHeader::kNameSize);
  }
  return job;
}

bool is_riff_wave(FileChannels& channels, const Job& job) {
  ChannelInput input(channels, job.input);
  // Only a result of exactly 1 counts as RIFF WAVE; any other sends the input to the rate menu.
  const bool riff = probe_riff_wave(input) == 1;
  input.close();
  return riff;
}

void main_flow(Console& console, FileChannels& channels, std::string& note) {
  console.clear_screen();
  print_lines(console, screens::kBanner);
  print_lines(console, screens::kFirstScreen);
  console.keys().wait_for_key();

  const Job job = ask_names(console);
  // Done before the probe and before a conversion opens the output, so a failure raised here ends
  // the run with no output channel opened.
  channels.check_readable(job.input);
  console.print_line("Checking for RIFF format WAVE file, please hold.");
  if (is_riff_wave(channels, job)) {
    console.print_line("The file is RIFF.");
    // Assigned only after the conversion returns, so a failure on the way leaves the caller's note
    // as it was.
    note = convert_riff_wave(console, channels, job);
  } else {
    convert_raw_samples(console, channels, job);
  }
  print_lines(console, screens::kFarewell);
}

}  // namespace

int run_converter(Console& console, FileChannels& channels, std::string& note) {
  ErrorReporter reporter(console, channels);
  try {
    main_flow(console, channels, note);
  } catch (const DeviceFailure& failure) {
    const int status = reporter.report_error(failure.code());
    return reporter.end_program(status, EndingStage::AfterReport);
  } catch (const Failure& failure) {
    // TooLong, for instance, becomes Overflow (6), which has no entry in ErrorMessageTable: it is
    // shown as unexplainable and the exit status is 6.
    const int status = reporter.report_error(dialogue_code(failure));
    return reporter.end_program(status, EndingStage::AfterReport);
  } catch (const ProgramEnd& end) {
    // No report is made for this ending, and its status stands unless closing the channels fails.
    return reporter.end_program(end.exit_status, EndingStage::AfterStop);
  }
  return reporter.end_program(0, EndingStage::NormalEnd);
}

}  // namespace sndconv
