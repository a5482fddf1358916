#pragma once
// The command line's words for what a conversion met and went on through: a rate no
// recording is made at, a lone peak --norm follows, samples that were no numbers, a nearly
// silent file, a data size of 0, a change of rate or channels, damaged frames, an early end.

#include "cli/file_report.h"
#include "cli/options.h"
#include "convert/job.h"
#include "convert/sound_conversion.h"

namespace sndconv::cli {

// Each warning `result` calls for, in `report`, in the order above.
void warn_of_conversion(const Options& options, const Job& job, const SoundResult& result,
                        FileReport& report);

}  // namespace sndconv::cli
