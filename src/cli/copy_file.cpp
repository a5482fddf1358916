/*
 * Copies one input's samples into a .snd file without converting them, then reports the result.
 * copy_file opens both ends, and copy_into probes for a RIFF WAVE header to choose between that
 * header's rate and the job's. The bytes go to a sink, which is the output itself or, with -v, a
 * meter set in front of it. The entry is pushed after the commit, so an exception on the way
 * leaves no success line.
 */
#include "cli/copy_file.h"

#include <string>

#include "cli/file_failure.h"
#include "cli/file_work.h"
#include "cli/input_file.h"
#include "cli/peak_meter.h"
#include "cli/progress.h"
#include "convert/float_fields.h"
#include "convert/probe.h"
#include "convert/raw_sample_conversion.h"
#include "convert/riff_wave_conversion.h"
#include "convert/snd_header.h"

namespace sndconv::cli {

namespace {

JobResult copy_into(InputFile& input, OutputFile& output, ByteSink& sink, const Job& job,
                    StopCheck& stop, FileReport& report) {
  JobResult result;
  const bool riff = probe_riff_wave(input) == 1;
  // The probe reads from the input, so whichever reader follows has to start again from byte 0.
  input.seek(0);
  if (riff) {
    const RiffWaveFacts facts = read_riff_wave_facts(input);
    input.seek(0);
    // A rate that fits no 32-bit integer becomes 0 in the result only; the writer below still gets
    // the facts unchanged.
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
  // A size no larger than the header counts as 0 sample bytes, since the unsigned subtraction
  // would otherwise wrap.
  result.sample_bytes = written > SndHeader::kSize ? written - SndHeader::kSize : 0;
  return result;
}

}  // namespace

void copy_file(const FileWork& work) {
  const Job& job = work.job();
  // A copy tells its progress by the bytes read.
  InputFile input(job.input, work.progress, work.stop);
  OutputFile output = work.open_output(job.output, input.identity());
  JobResult result;
  std::string peak;
  if (work.options.verbose) {
    // A copy's samples are the bytes it writes, measured on their way.
    PeakMeter meter(output, SndHeader::kSize);
    result = copy_into(input, output, meter, job, work.stop, work.report);
    peak = meter.peak().text();
  } else {
    result = copy_into(input, output, output, job, work.stop, work.report);
  }
  output.commit(work.stop);
  work.report.entries.push_back({true, summary_of(result) + peak, label_of(job)});
}

}  // namespace sndconv::cli
