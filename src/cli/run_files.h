#pragma once
// The files of a run, worked through as planned: one at a time with a progress bar each, or
// several at once with their lines in the files' order and one line for the batch.

#include "cli/options.h"

namespace sndconv::cli {

// The run's exit status: 0, 1 when a file failed, or a stop's (128 + N).
int run_files(const Options& options);

}  // namespace sndconv::cli
