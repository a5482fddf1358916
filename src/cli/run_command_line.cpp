#include "cli/run_command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

#include "cli/copy_conversion.h"
#include "cli/file_failure.h"
#include "cli/names.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/snd_file.h"
#include "cli/sound_conversion.h"
#include "cli/usage.h"
#include "ending/program_end.h"
#include "ending/error_code.h"
#include "platform/output_files.h"
#include "platform/signals.h"

namespace sndconv::cli {

namespace {

constexpr int kFailed = 1;
constexpr int kUsageStatus = 2;

void message(std::string_view subject, std::string_view text) {
  std::fprintf(stderr, "sndconv: %.*s: %.*s\n", static_cast<int>(subject.size()), subject.data(),
               static_cast<int>(text.size()), text.data());
}

// Standard output's text, written out; a full or closed output is a failure, as in any tool.
int print_and_flush(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "sndconv: write error: %s\n", std::strerror(errno));
    return kFailed;
  }
  return 0;
}

ConversionJob job_for(const Options& options, const std::string& input,
                      std::string_view extension) {
  ConversionJob job;
  job.input = input;
  job.output = options.output ? *options.output
                              : output_path_for(input, options.directory, extension);
  job.header_name = options.name ? *options.name : default_header_name(input);
  job.rate = options.rate;
  job.replace = options.force;
  return job;
}

std::string summary_of(const ConversionResult& result) {
  const double seconds =
      result.rate > 0 ? static_cast<double>(result.sample_bytes) / result.rate : 0;
  return std::to_string(result.rate) + " Hz, " + seconds_text(seconds) + " s, " +
         with_thousands(result.sample_bytes) + " bytes";
}

// One file of a conversion or an export.
void make_output(const Options& options, const std::string& input) {
  const bool to_wav = options.mode == Mode::ToWav;
  const ConversionJob job = job_for(options, input, to_wav ? ".wav" : ".snd");
  Progress progress(!options.quiet && platform::standard_error_is_terminal(),
                    job.input + " -> " + job.output);
  ConversionResult result;
  if (to_wav) {
    result = export_wav(job);
  } else if (options.copy) {
    result = copy_convert_file(job);
  } else {
    result = convert_sound_file(job, progress);
  }
  progress.finish(summary_of(result));
  if (result.clipped > 0) {
    message(job.input, "warning: " + with_thousands(result.clipped) + " samples clipped");
  }
}

void show_info(const std::string& input) {
  const SndFile snd = open_snd_file(input);
  std::string line = describe_snd(input, snd.fields, snd.sample_bytes) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// Every file in turn; a failing one is reported and the others still go. A signal ends the
// loop (ProgramEnd, past this function).
int run_files(const Options& options) {
  int status = 0;
  for (const std::string& input : options.files) {
    check_stop_signal();
    try {
      if (options.mode == Mode::Info) {
        show_info(input);
      } else {
        make_output(options, input);
      }
    } catch (const FileFailure& failure) {
      message(failure.subject(), failure.what());
      status = kFailed;
    } catch (const Failure& failure) {
      message(input, failure_name(failure.code()));
      status = kFailed;
    }
  }
  if (options.mode == Mode::Info && print_and_flush("") != 0) status = kFailed;
  return status;
}

}  // namespace

int run_command_line(const std::vector<std::string>& arguments) {
  const std::variant<Options, UsageError> parsed = parse_options(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    std::fprintf(stderr, "sndconv: %s\nTry 'sndconv --help'.\n", error->message.c_str());
    return kUsageStatus;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.mode == Mode::Help) return print_and_flush(help_text());
  if (options.mode == Mode::Version) return print_and_flush(version_text());

  platform::install_signal_handlers();
  try {
    return run_files(options);
  } catch (const ProgramEnd& end) {
    return end.exit_status;
  }
}

}  // namespace sndconv::cli
