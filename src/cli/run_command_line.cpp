#include "cli/run_command_line.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "cli/input_file.h"
#include "cli/options.h"
#include "cli/run_files.h"
#include "cli/shown_name.h"
#include "cli/standard_text.h"
#include "cli/usage.h"
#include "failure/program_end.h"
#include "platform/output_files.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

constexpr int kUsageStatus = 2;

// Standard output's text, written out.
int print_and_flush(std::string_view text) {
  StandardOutput output;
  output.put(text);
  return output.finish();
}

bool writes_standard_output(const Options& options) {
  if (options.mode == Mode::Info) return true;
  if (options.output) return names_standard_stream(*options.output);
  return std::any_of(options.files.begin(), options.files.end(),
                     [](const std::string& file) { return names_standard_stream(file); });
}

}  // namespace

int run_command_line(const std::vector<std::string>& arguments) {
  const std::variant<Options, UsageError> parsed = parse_options(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    put_message("sndconv: " + error->message + "\nTry 'sndconv --help' for more information.\n");
    return kUsageStatus;
  }
  Options options = std::get<Options>(parsed);
  // Asked once, for every file.
  options.glyphs = glyphs_of_locale();
  if (options.mode == Mode::Help) return print_and_flush(help_text());
  if (options.mode == Mode::Version) return print_and_flush(version_text());
  // A folder for the outputs that is not there fails the run once, before any work, not each
  // file with words that read like a missing input. (Standard input's output is standard
  // output, in no folder.)
  if (options.directory &&
      !std::all_of(options.files.begin(), options.files.end(), names_standard_stream)) {
    const platform::HostStatus folder = platform::directory_status(*options.directory);
    if (!folder.ok()) {
      put_message("sndconv: -d " + shown_name(*options.directory) + ": " +
                  platform::host_text(folder) + "\n");
      return kUsageStatus;
    }
  }

  // Seen before the handles are filled in, which would make a closed one /dev/null.
  if (writes_standard_output(options) &&
      !platform::is_open_handle(platform::kStandardOutputHandle)) {
    return write_error(platform::closed_handle_status());
  }
  platform::install_signal_handlers();
  platform::end_on_interrupt();
  platform::read_creation_mask();
  int status = 0;
  try {
    status = run_files(options);
  } catch (const ProgramEnd& end) {
    return end.exit_status;
  }
  // A signal after the last look for one (while the last output was put in place, say) still
  // ends the program with its status: it was asked to end, and did.
  if (const int stopped = platform::SignalStopCheck(true).stop_status(); stopped != 0) {
    return stopped;
  }
  return status;
}

}  // namespace sndconv::cli
