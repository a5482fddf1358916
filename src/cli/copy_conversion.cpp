#include "cli/copy_conversion.h"

#include <filesystem>
#include <string>

#include "cli/file_failure.h"
#include "cli/output_file.h"
#include "convert/conversions.h"
#include "convert/float_fields.h"
#include "convert/probe.h"
#include "convert/snd_format.h"
#include "files/channels.h"
#include "platform/output_files.h"

namespace sndconv::cli {

namespace {

// The menu's answer for a rate of the command line.
float menu_choice_for(int rate) {
  if (rate == 5500) return 1;
  if (rate == 11000) return 2;
  return 3;
}

}  // namespace

ConversionResult copy_convert_file(const ConversionJob& job) {
  if (const auto reason = platform::unreadable_reason(job.input)) {
    throw FileFailure(job.input, *reason);
  }
  OutputFile output(job.output, job.input, job.replace);
  output.close_handle();
  ConversionResult result;
  {
    FileChannels channels(nullptr, ChannelNames::HostPaths);
    if (probe_riff_wave(channels, job.input) == 1) {
      const RiffWaveFacts facts = read_riff_wave_facts(channels, job.input);
      // A rate beyond any integer's range (a damaged header's) is refused as Overflow by the
      // header's write below; it must not be converted on its way there.
      result.rate = fit_int32(facts.snd_rate).value_or(0);
      write_riff_wave_snd(channels, job.input, output.temporary_path(), job.header_name, facts);
    } else {
      if (!job.rate) {
        throw FileFailure(job.input, "not a RIFF WAVE file: raw samples need -r RATE");
      }
      result.rate = *job.rate;
      write_raw_snd(channels, job.input, output.temporary_path(), job.header_name,
                    rate_of_choice(menu_choice_for(*job.rate)));
    }
    channels.close_all();
  }
  output.commit();
  std::error_code unknown_size;
  const std::uintmax_t size = std::filesystem::file_size(output.final_path(), unknown_size);
  if (!unknown_size && size >= SndHeader::kSize) result.sample_bytes = size - SndHeader::kSize;
  return result;
}

}  // namespace sndconv::cli
