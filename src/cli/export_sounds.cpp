/*
 * Writes each exportable sound of a .snd file as a WAV file. The contents are read first and give
 * the list of byte ranges; the loop then opens, fills and commits one output for each range and
 * adds its line to the report. Since an output is committed before the next is opened, an
 * exception midway leaves the earlier files in place.
 */
#include "cli/export_sounds.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/file_failure.h"
#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/names.h"
#include "cli/output_file.h"
#include "cli/peak_meter.h"
#include "cli/progress.h"
#include "cli/shown_name.h"
#include "cli/shown_numbers.h"
#include "convert/snd_contents.h"
#include "convert/sound_to_wav.h"

namespace sndconv::cli {

namespace {

// The samples of `sound` read again: the WAV writer takes them whole, and its header is its own.
std::string peak_of(InputFile& input, const SampleRange& sound) {
  SamplePeak peak;
  std::string block(1 << 16, '\0');
  input.seek(sound.offset);
  // Goes in blocks of 65536 bytes: a sound of 70000 is asked for as 65536 and then 4464. A read
  // may give fewer than asked, so left goes down by the count it gave, and a count of 0 ends the
  // loop with the peak of what was read.
  for (std::uint64_t left = sound.bytes; left > 0;) {
    const std::size_t count = input.read(std::span(block).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()))));
    if (count == 0) break;
    peak.measure(std::string_view(block).substr(0, count));
    left -= count;
  }
  return peak.text();
}

}  // namespace

void export_sounds(const FileWork& work) {
  const Job& job = work.job();
  FileReport& report = work.report;
  InputFile input(job.input, nullptr, work.stop);
  const SndContents contents = read_snd_contents(input);
  const std::vector<SampleRange> sounds = exportable_sounds(contents);
  // This program's own files say one byte more than they hold; a file that says more has
  // lost some of its samples.
  if (contents.form == SndForm::Older && data_fall_short(contents.notes.front())) {
    const SndNote& note = contents.notes.front();
    warn(report, job.input,
         "its data (" + with_thousands(note.data_bytes) + " bytes) end before its length field (" +
             with_thousands(static_cast<std::uint64_t>(note.length_field)) +
             ") says: the samples there are exported");
  }
  // Refused before the first output is opened, so nothing has gone to standard output when this
  // fails.
  if (sounds.size() > 1 && names_standard_stream(job.output)) {
    throw FileFailure(job.input, "holds " + std::to_string(sounds.size()) +
                                     " samples, which need a WAV file each, not standard output");
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const std::string path = sounds.size() == 1 ? job.output : numbered_path(job.output, i + 1);
    OutputFile output = work.open_output(path, input.identity());
    const JobResult result = export_wav(input, sounds[i], output, work.stop, work.progress);
    output.commit(work.stop);
    // peak_of seeks to the sound's offset itself, so it does not matter where export_wav left the
    // input.
    const std::string peak = work.options.verbose ? peak_of(input, sounds[i]) : std::string();
    report.entries.push_back(
        {true, summary_of(result) + peak, shown_name(job.input) + " -> " + shown_name(path)});
  }
}

}  // namespace sndconv::cli
