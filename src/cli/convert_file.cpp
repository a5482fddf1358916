/*
 * Decodes one sound file, writes it as a .snd file and puts its summary into the report. The input
 * is opened first, because its identity is needed to open the output; convert_sound then does the
 * work between the two. The output is committed before any line is added, so a commit that throws
 * leaves no success entry behind.
 */
#include "cli/convert_file.h"

#include <string>

#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/peak_meter.h"
#include "cli/progress.h"
#include "cli/shown_numbers.h"
#include "cli/warning_message.h"
#include "convert/sound_conversion.h"

namespace sndconv::cli {

void convert_file(const FileWork& work, WorkPool& pool) {
  const Job& job = work.job();
  const Options& options = work.options;
  // The conversion tells its progress by frames decoded, not by the bytes read.
  InputFile input(job.input, nullptr, work.stop);
  OutputFile output = work.open_output(job.output, input.identity());
  const SoundSettings settings{options.norm_db, options.gain_db, options.verbose};
  const SoundResult result =
      convert_sound(input, output, job, settings, work.stop, work.progress, SegmentSpread{&pool});
  output.commit(work.stop);
  std::string peak = result.peak ? peak_text(*result.peak) : std::string();
  if (options.verbose && result.clipped > 0) {
    peak += ", clipped " + std::to_string(result.clipped);
  }
  if (options.verbose && !result.decoder.empty()) peak += ", read by " + result.decoder;
  work.report.entries.push_back({true, summary_of(result) + peak, label_of(job)});
  warn_of_conversion(options, job, result, work.report);
  // Told with or without -v, while the count in the file's own line above is for -v alone.
  if (result.clipped > 0) {
    warn(work.report, job.input, counted(result.clipped, "sample clipped", "samples clipped"));
  }
}

}  // namespace sndconv::cli
