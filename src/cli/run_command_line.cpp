#include "cli/run_command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <variant>

#include "cli/batch_progress.h"
#include "cli/export_sounds.h"
#include "cli/failure_message.h"
#include "cli/file_failure.h"
#include "cli/file_report.h"
#include "cli/files_at_once.h"
#include "cli/files_read.h"
#include "cli/info_json.h"
#include "cli/info_line.h"
#include "cli/input_file.h"
#include "cli/names.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/peak_meter.h"
#include "cli/progress.h"
#include "cli/same_output.h"
#include "cli/shared_stop.h"
#include "cli/shown_name.h"
#include "cli/shown_numbers.h"
#include "cli/usage.h"
#include "convert/float_fields.h"
#include "convert/probe.h"
#include "convert/raw_sample_conversion.h"
#include "convert/riff_wave_conversion.h"
#include "convert/snd_contents.h"
#include "convert/snd_header.h"
#include "convert/sound_conversion.h"
#include "convert/work_pool.h"
#include "failure/program_end.h"
#include "platform/output_files.h"
#include "platform/processors.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

constexpr int kFailed = 1;
constexpr int kUsageStatus = 2;

void put_message(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

// Standard output could not take what was written: the usual one line, and a failure.
int write_error(const platform::HostStatus& status) {
  put_message("sndconv: write error: " + platform::host_text(status) + "\n");
  return kFailed;
}

// Standard output's text, written out. A reader that has gone ends the program quietly, as
// for any filter; a full or closed output is a failure.
int print_and_flush(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const platform::HostStatus status = platform::status_from_errno(errno);
  if (status == platform::HostCondition::BrokenPipe) return platform::broken_pipe_exit_status();
  return write_error(status);
}

Task task_of(const Options& options) {
  if (options.mode == Mode::Info) return Task::Info;
  if (options.mode == Mode::ToWav) return Task::ToWav;
  return options.copy ? Task::Copy : Task::Convert;
}

Job job_for(const Options& options, const std::string& input) {
  Job job;
  job.input = input;
  const std::string_view extension = options.mode == Mode::ToWav ? ".wav" : ".snd";
  // Standard input's output is standard output, as for any filter: a "-.snd" would be a
  // name that the shell's next "rm *.snd" takes for an option.
  if (options.output) {
    job.output = *options.output;
  } else if (names_standard_stream(input)) {
    job.output = "-";
  } else {
    job.output = output_path_for(input, options.directory, extension);
  }
  // Standard input has no name of its own: the output's gives the header's, if it has one.
  std::string named_after = input;
  if (names_standard_stream(input)) {
    named_after = names_standard_stream(job.output) ? std::string() : job.output;
  }
  job.header_name = options.name ? *options.name : default_header_name(named_after);
  job.rate = options.rate;
  return job;
}

// --copy: the dialogue's own conversion of the same input and answers.
JobResult copy_file(InputFile& input, OutputFile& output, ByteSink& sink, const Job& job,
                    StopCheck& stop, FileReport& report) {
  JobResult result;
  const bool riff = probe_riff_wave(input) == 1;
  input.seek(0);
  if (riff) {
    const RiffWaveFacts facts = read_riff_wave_facts(input);
    input.seek(0);
    result.rate = fit_int32(facts.snd_rate).value_or(0);
    if (job.rate && *job.rate != result.rate) {
      warn(report, job.input,
           "-r " + std::to_string(*job.rate) + " is not used: a RIFF WAVE file is copied at " +
               "its header's rate (" + std::to_string(result.rate) + " Hz)");
    }
    write_riff_wave_snd(input, sink, job.header_name, facts, stop);
  } else {
    if (!job.rate) throw FileFailure(job.input, "not a RIFF WAVE file: raw samples need -r RATE");
    result.rate = *job.rate;
    write_raw_snd(input, sink, job.header_name, static_cast<float>(*job.rate), stop);
  }
  const std::uint64_t written = output.size();
  result.sample_bytes = written > SndHeader::kSize ? written - SndHeader::kSize : 0;
  return result;
}

SoundSettings settings_for(const Options& options) {
  return SoundSettings{options.norm_db, options.gain_db, options.verbose};
}

// "1 sample was", "2 samples were".
std::string samples_were(std::uint64_t count) {
  return counted(count, "sample was", "samples were");
}

// "-0.1", "-3": a level of --norm as given, with the locale's minus.
std::string level_text(double db, Glyphs glyphs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(db));
  std::string shown = text;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return (db < 0 && shown != "0" ? std::string(minus(glyphs)) : "") + shown;
}

// "+60.0", "-6.0": a level measured, to 0.1 dB, signed, with the locale's minus.
std::string measured_level_text(double db, Glyphs glyphs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(db));
  const bool zero = std::string_view(text) == "0.0";
  return (zero ? "" : db < 0 ? std::string(minus(glyphs)) : "+") + std::string(text);
}

// --norm follows a peak that a few stray samples set, as its rule says: the warning names
// them and the way around them.
void warn_of_lone_peak(const Options& options, const Job& job, const SoundResult& result,
                       FileReport& report) {
  if (!options.norm_db || !result.lone_peak) return;
  const LonePeak& lone = *result.lone_peak;
  const double over = 20 * std::log10(lone.peak / lone.rest);
  warn(report, job.input,
       "its peak is " + counted(lone.samples, "sample", "samples") + " at " +
           measured_level_text(20 * std::log10(lone.peak), options.glyphs) + " dBFS, " +
           std::to_string(std::lround(over)) +
           " dB over the rest: --norm follows them; use --gain");
}

void report_conversion(const Options& options, const Job& job, const SoundResult& result,
                       FileReport& report) {
  // A rate no recording is made at: most likely a damaged header, which makes hours of a
  // second's sound.
  constexpr int kLeastUsualRate = 1000;
  if (result.input_rate < kLeastUsualRate) {
    warn(report, job.input,
         "its rate is " + std::to_string(result.input_rate) + " Hz: " +
             duration_text(static_cast<double>(result.sample_bytes) / result.rate) + " of output");
  }
  warn_of_lone_peak(options, job, result, report);
  std::string unusual;
  if (result.not_numbers > 0) {
    unusual = samples_were(result.not_numbers) +
              (result.not_numbers == 1 ? " not a number" : " not numbers") + " and became silence";
  }
  if (result.infinite > 0) {
    if (!unusual.empty()) unusual += "; ";
    unusual += samples_were(result.infinite) + " infinite or beyond +120 dBFS and became silence";
  }
  if (!unusual.empty()) warn(report, job.input, unusual);
  if (result.gain_limited && options.norm_db) {
    warn(report, job.input,
         "nearly silent: raised by " + std::to_string(static_cast<int>(kMostGainDb)) +
             " dB, not to " + level_text(*options.norm_db, options.glyphs) + " dBFS");
  }
  if (result.data_size_zero) {
    warn(report, job.input,
         "its data size is 0: read to the end, " +
             seconds_text(static_cast<double>(result.input_frames) / result.input_rate) + " s");
  }
  if (result.change) {
    const ShapeChange& change = *result.change;
    const std::string at = " at " + seconds_text(change.at_seconds) + " s; ";
    if (change.from_rate != change.to_rate) {
      warn(report, job.input,
           "its rate changes from " + std::to_string(change.from_rate) + " to " +
               std::to_string(change.to_rate) + " Hz" + at +
               "each part is converted from its own rate");
    } else {
      warn(report, job.input,
           "its channels change from " + std::to_string(change.from_channels) + " to " +
               std::to_string(change.to_channels) + at + "each part is mixed by its own layout");
    }
  }
  if (result.damaged_frames > 0) {
    warn(report, job.input,
         counted(static_cast<std::uint64_t>(result.damaged_frames), "damaged frame skipped",
                 "damaged frames skipped") +
             ": " + seconds_text(result.damaged_silence) + " s of silence in their place");
  }
  // The whole's length as the header gives it, trusted or not; none where it gives none. A
  // file that holds less than its header claims ends early, whatever the claim.
  const std::int64_t whole = std::max(result.expected_frames, result.length_hint);
  if (!result.decode_error.empty() || (whole > 0 && result.input_frames < whole)) {
    const double rate = result.input_rate;
    std::string text =
        "input ends early: " + duration_text(static_cast<double>(result.input_frames) / rate) +
        (whole > 0 ? " of " + duration_text(static_cast<double>(whole) / rate) : "") + " converted";
    if (!result.decode_error.empty()) text += " (" + result.decode_error + ")";
    warn(report, job.input, text);
  }
}

platform::Placing placing_of(const Options& options) { return {options.force, options.sync}; }

std::string label_of(const Job& job) {
  return shown_name(job.input) + " -> " + shown_name(job.output);
}

// One file of a conversion or a copy. `progress`, if any, is told how far it is; a long
// file's segments are spread over `pool`'s threads.
void make_output(const Options& options, const Job& job, const FilesRead& read, WorkPool& pool,
                 StopCheck& stop, ProgressListener* progress, FileReport& report) {
  // The conversion tells its progress by frames decoded, the others by bytes read.
  const bool converts = task_of(options) == Task::Convert;
  InputFile input(job.input, converts ? nullptr : progress, stop);
  OutputFile output(job.output, input.identity(), placing_of(options), read);
  JobResult result;
  std::optional<SoundResult> converted;
  std::string peak;
  switch (task_of(options)) {
    case Task::Copy:
      if (options.verbose) {
        // A copy's samples are the bytes it writes, measured on their way.
        PeakMeter meter(output, SndHeader::kSize);
        result = copy_file(input, output, meter, job, stop, report);
        peak = meter.peak().text();
      } else {
        result = copy_file(input, output, output, job, stop, report);
      }
      break;
    default:
      converted = convert_sound(input, output, job, settings_for(options), stop, progress,
                                SegmentSpread{&pool});
      result = *converted;
      if (converted->peak) peak = peak_text(*converted->peak);
      break;
  }
  output.commit(stop);
  if (options.verbose && result.clipped > 0) {
    peak += ", clipped " + std::to_string(result.clipped);
  }
  if (options.verbose && converted && !converted->decoder.empty()) {
    peak += ", read by " + converted->decoder;
  }
  report.entries.push_back({true, summary_of(result) + peak, label_of(job)});
  if (converted) report_conversion(options, job, *converted, report);
  if (result.clipped > 0) {
    warn(report, job.input, counted(result.clipped, "sample clipped", "samples clipped"));
  }
}

void show_info(const std::string& input_path, InfoFormat format, Glyphs glyphs, StopCheck& stop) {
  InputFile input(input_path, nullptr, stop);
  const SndContents contents = read_snd_contents(input);
  std::string lines;
  if (format == InfoFormat::Json) {
    lines = snd_json(input_path, contents) + "\n";
  } else {
    for (const std::string& line : describe_snd(input_path, contents, glyphs)) {
      lines += line + "\n";
    }
  }
  std::fwrite(lines.data(), 1, lines.size(), stdout);
}

// The sounds of a .snd input that --to-wav will write, told before any work where the input
// is a file (a pipe is read only once, by its job): 1 when they cannot be told.
std::size_t sounds_in(const std::string& input) {
  if (names_standard_stream(input) ||
      platform::examine_output(input).kind != platform::PathKind::RegularFile) {
    return 1;
  }
  try {
    InputFile file(input, nullptr);
    return std::max<std::size_t>(exportable_sounds(read_snd_contents(file)).size(), 1);
  } catch (...) {
    return 1;  // its job fails with the reason
  }
}

// Every file each input would write.
std::vector<std::vector<std::string>> outputs_of_the_run(const Options& options) {
  std::vector<std::vector<std::string>> outputs(options.files.size());
  if (options.mode == Mode::Info) return outputs;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const Job job = job_for(options, options.files[i]);
    if (names_standard_stream(job.output)) continue;
    const std::size_t sounds = options.mode == Mode::ToWav ? sounds_in(job.input) : 1;
    for (std::size_t sound = 1; sound <= sounds; ++sound) {
      outputs[i].push_back(sounds == 1 ? job.output : numbered_path(job.output, sound));
    }
  }
  return outputs;
}

// What the run's jobs write and read, worked out before any of them starts.
struct RunFiles {
  SameOutput outputs;
  FilesRead read;
};

[[noreturn]] void refuse_same_output(const std::string& input, const std::string& earlier,
                                     const std::string& path) {
  throw FileFailure(input, "same output as " + shown_name(earlier) + ": " + shown_name(path));
}

// One file's work and what it has to say. A failing file is reported and the others still
// go; a stop ends the file where it is (its output never appears) and is kept in the report.
FileReport do_file(const Options& options, std::size_t index, const RunFiles& files, WorkPool& pool,
                   StopCheck& stop, ProgressListener* progress) {
  const SameOutput& outputs = files.outputs;
  FileReport report;
  const std::string& input = options.files[index];
  try {
    stop.end_if_stopped();
    const Job job = job_for(options, input);
    // What is typed is not a sound, and the lines after the first would go to the shell.
    if (names_standard_stream(input) && platform::is_terminal(platform::kStandardInputHandle)) {
      throw FileFailure(input, "standard input is a terminal");
    }
    if (options.mode == Mode::Info) {
      show_info(input, options.info_format, options.glyphs, stop);
    } else if (const auto& clash = outputs.clash_of(index)) {
      refuse_same_output(input, options.files[clash->earlier], clash->path);
    } else if (options.mode == Mode::ToWav) {
      const auto check = [&](const std::string& path) {
        if (const auto owner = outputs.other_owner(index, path)) {
          refuse_same_output(input, options.files[*owner], path);
        }
      };
      export_sounds(job, placing_of(options), files.read, options.verbose, check, stop, progress,
                    report);
    } else {
      make_output(options, job, files.read, pool, stop, progress, report);
    }
  } catch (const Failure& failure) {
    const auto* file = dynamic_cast<const FileFailure*>(&failure);
    message(report, file != nullptr ? file->subject() : input,
            failure_text(failure, task_of(options)));
    report.failed = true;
  } catch (const ProgramEnd& end) {
    report.stop_status = end.exit_status;
  }
  return report;
}

// Every file in turn, each with its own progress bar.
int run_one_at_a_time(const Options& options, const RunFiles& files, WorkPool& pool) {
  platform::SignalStopCheck stop(true);
  int status = 0;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    Progress progress(!options.quiet, options.verbose,
                      label_of(job_for(options, options.files[i])));
    FileReport report = do_file(options, i, files, pool, stop, &progress);
    progress.take_away();
    for (const FileReport::Entry& entry : report.entries) {
      if (entry.file_line) {
        progress.finish(entry.label, entry.text);
      } else {
        put_message(entry.text);
      }
    }
    if (report.stop_status != 0) return report.stop_status;
    if (report.failed) status = kFailed;
  }
  return status;
}

// Up to `jobs` files at once, their lines shown in the files' order, one line for the batch.
int run_at_once(const Options& options, const RunFiles& files, int jobs, WorkPool& pool) {
  SharedStop stop;
  BatchProgress progress(!options.quiet, options.verbose, options.files.size());
  int status = 0;
  FilesAtOnce batch;
  batch.count = options.files.size();
  batch.jobs = jobs;
  batch.work = [&](std::size_t index) {
    BatchProgress::FileShare share(progress, index);
    FileReport report = do_file(options, index, files, pool, stop, &share);
    // A stop one job met on its own way ends the others too.
    if (report.stop_status != 0) stop.hold(report.stop_status);
    share.ended();
    return report;
  };
  batch.deliver = [&](std::size_t, FileReport& report) {
    for (const FileReport::Entry& entry : report.entries) {
      if (entry.file_line) {
        progress.print_file_line(entry.label + ": " + entry.text);
      } else {
        progress.print_message(entry.text);
      }
    }
    if (report.failed) status = kFailed;
  };
  batch.stopped = [&] { return stop.stop_status() != 0; };
  batch.waiting = [&] { progress.redraw(); };
  run_files_at_once(batch);
  if (const int stopped = stop.held(); stopped != 0) return stopped;
  return status;
}

// Up to `wanted` jobs, fewer where the descriptors left would not go round: a job holds up to
// four at once (its input, a pipe's scratch file, its output and a device's), and a few are
// kept for the rest of the run. A file never fails for want of one because of the others.
int jobs_the_descriptors_allow(std::size_t wanted) {
  constexpr int kPerJob = 4;
  constexpr int kKept = 8;
  const std::optional<int> free = platform::free_handles();
  if (!free) return static_cast<int>(wanted);
  const auto fit = static_cast<std::size_t>(std::max(1, (*free - kKept) / kPerJob));
  return static_cast<int>(std::min(wanted, fit));
}

int run_files(const Options& options) {
  const std::vector<std::vector<std::string>> paths = outputs_of_the_run(options);
  std::vector<std::string> all_paths;
  for (const std::vector<std::string>& of_one : paths) {
    all_paths.insert(all_paths.end(), of_one.begin(), of_one.end());
  }
  clear_leftovers_beside(all_paths);
  // The later of two inputs that write one file is refused, so that the earlier's output is
  // never overwritten by this same run; and no output written through a descriptor is one of
  // the inputs.
  const RunFiles files{SameOutput(paths), files_read_by(options.files)};
  const std::size_t wanted = options.jobs
                                 ? static_cast<std::size_t>(*options.jobs)
                                 : static_cast<std::size_t>(platform::available_processors());
  const int jobs = jobs_the_descriptors_allow(std::min(wanted, options.files.size()));
  // The threads beside the files' own take the segments of long files: one file alone has
  // every processor. (The files' threads work on segments too while they wait for them.)
  const bool converts = options.mode == Mode::Convert && !options.copy;
  WorkPool pool(converts ? static_cast<int>(wanted) - std::max(jobs, 1) : 0);
  // --info prints on standard output as it goes: one file after the other.
  const int status = options.mode == Mode::Info || jobs <= 1
                         ? run_one_at_a_time(options, files, pool)
                         : run_at_once(options, files, jobs, pool);
  if (options.mode == Mode::Info && status < 128) {
    const int written = print_and_flush("");
    if (written != 0) return written;
  }
  return status;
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
    std::fprintf(stderr, "sndconv: %s\nTry 'sndconv --help' for more information.\n",
                 error->message.c_str());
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
