#pragma once
// --copy: the interactive converter's own conversion, without its screen. A RIFF WAVE input
// loses its header and keeps its bytes, at the rate its header gives; any other input is
// taken whole as raw samples at the rate given. The bytes are those the dialogue writes for
// the same answers, since its own code writes them.

#include "cli/conversion_job.h"

namespace sndconv::cli {

// The result's `clipped` is always 0: nothing is changed.
ConversionResult copy_convert_file(const ConversionJob& job);

}  // namespace sndconv::cli
