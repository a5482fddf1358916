#pragma once
// The real conversion of a sound file of any format the codec reads: its channels mixed down
// to their mean, the rate changed to one the player plays, 8-bit unsigned samples with dither.
// Streamed in blocks, so memory does not grow with the file.

#include "cli/conversion_job.h"

namespace sndconv::cli {

class Progress;

// The player's rates: the smallest at or above the input's (in whole thousands, so 11025 Hz
// gives 11000), the highest above them all.
int default_rate_for(int input_rate);

// Fails (FileFailure) for an input that cannot be read or decoded; a signal ends the program
// (ProgramEnd). Neither leaves an output behind.
ConversionResult convert_sound_file(const ConversionJob& job, Progress& progress);

}  // namespace sndconv::cli
