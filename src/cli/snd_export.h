#pragma once
// --to-wav: every sound of a DeskMate sound file as a WAV file of its own.

#include "convert/job.h"

namespace sndconv {
class StopCheck;
}

namespace sndconv::cli {

// The sounds of `job.input` as WAV files: one at `job.output`, or for several the outputs
// numbered from 1 ("drums-1.wav", "drums-2.wav"...). Each appears only once complete; one that
// fails stops the file there (those before it stay). `replace` lets an existing file be
// replaced; `quiet` keeps the progress lines away.
void export_sounds(const Job& job, bool replace, bool quiet, StopCheck& stop);

}  // namespace sndconv::cli
