/*
 * Lists one input's exportable sounds, then takes each in turn through check, open, export and
 * commit before the next begins. A throw at any step ends the loop, so the report holds entries
 * just for outputs already committed.
 */
#include "cli/snd_export.h"

#include <string>
#include <vector>

#include "cli/file_failure.h"
#include "cli/file_report.h"
#include "cli/input_file.h"
#include "cli/names.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/shown_name.h"
#include "convert/snd_forms.h"
#include "convert/wav_export.h"

namespace sndconv::cli {

void export_sounds(const Job& job, bool replace, const OutputCheck& check, StopCheck& stop,
                   ProgressListener* progress, FileReport& report) {
  InputFile input(job.input, nullptr);
  const std::vector<SampleRange> sounds = exportable_sounds(read_snd_contents(input));
  // Tested before the loop, so several sounds bound for standard output are refused with nothing
  // written.
  if (sounds.size() > 1 && names_standard_stream(job.output)) {
    throw FileFailure(job.input, "holds " + std::to_string(sounds.size()) +
                                     " samples, which need a WAV file each, not standard output");
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const std::string path = sounds.size() == 1 ? job.output : numbered_path(job.output, i + 1);
    // Comes before the output is opened, so a path refused by a throw here is never opened.
    check(path);
    OutputFile output(path, input.identity(), replace);
    const JobResult result = export_wav(input, sounds[i], output, stop, progress);
    output.commit(stop);
    report.entries.push_back(
        {true, summary_of(result), shown_name(job.input) + " -> " + shown_name(path)});
  }
}

}  // namespace sndconv::cli
