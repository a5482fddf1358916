#include "dialogue/run_converter.h"

#include <string>

#include "console/console.h"
#include "console/questions.h"
#include "convert/conversions.h"
#include "convert/probe.h"
#include "dialogue/screens.h"
#include "ending/program_end.h"
#include "errors/error_reporter.h"
#include "files/channels.h"

namespace sndconv {

namespace {

constexpr std::size_t kEmbedNameSize = 10;

template <typename Lines>
void print_lines(Console& console, const Lines& lines) {
  for (const std::string_view line : lines) console.print_line(line);
}

struct Answers {
  std::string input_name;
  std::string snd_name;
  std::string embed_name;
};

// Asked again, from a cleared screen, while the two file names are the same text.
Answers ask_names(Console& console) {
  Answers answers;
  do {
    console.clear_screen();
    print_lines(console, screens::kBanner);
    print_lines(console, screens::kInstructionScreen);
    answers.input_name = ask_text(console, screens::kInputPrompt);
    answers.snd_name = ask_text(console, screens::kSndPrompt);
    answers.embed_name = ask_text(console, screens::kEmbedPrompt);
  } while (answers.input_name == answers.snd_name);
  // A longer name loses its beginning, not its end.
  if (answers.embed_name.size() > kEmbedNameSize) {
    answers.embed_name.erase(0, answers.embed_name.size() - kEmbedNameSize);
  }
  return answers;
}

void main_flow(Console& console, FileChannels& channels) {
  console.clear_screen();
  print_lines(console, screens::kBanner);
  print_lines(console, screens::kFirstScreen);
  console.keys().wait_for_key();

  const Answers answers = ask_names(console);
  channels.check_readable(answers.input_name);
  console.print_line("Checking for RIFF format WAVE file, please hold.");
  if (probe_riff_wave(channels, answers.input_name) == 1) {
    console.print_line("The file is RIFF.");
    convert_riff_wave(console, channels, answers.input_name, answers.snd_name,
                      answers.embed_name);
  } else {
    convert_raw_samples(console, channels, answers.input_name, answers.snd_name,
                        answers.embed_name);
  }
  print_lines(console, screens::kFarewell);
}

}  // namespace

int run_converter(Console& console, FileChannels& channels) {
  ErrorReporter reporter(console, channels);
  try {
    main_flow(console, channels);
  } catch (const Failure& failure) {
    const int status = reporter.report_error(failure.code());
    return reporter.end_program(status, EndingStage::AfterReport);
  } catch (const ProgramEnd& end) {
    return reporter.end_program(end.exit_status, EndingStage::AfterStop);
  }
  return reporter.end_program(0, EndingStage::NormalEnd);
}

}  // namespace sndconv
