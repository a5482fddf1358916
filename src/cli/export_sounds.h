#pragma once
// --to-wav: every sound of a DeskMate sound file as a WAV file of its own.

#include <functional>
#include <string>

#include "cli/files_read.h"
#include "convert/job.h"
#include "platform/output_files.h"

namespace sndconv {
class ProgressListener;
class StopCheck;
}  // namespace sndconv

namespace sndconv::cli {

struct FileReport;

// The sounds of `job.input` as WAV files: one at `job.output`, or for several the outputs
// numbered from 1 ("drums-1.wav", "drums-2.wav"...). Each appears only once complete, and
// its line goes into `report`; one that fails stops the file there (those before it stay).
// `placing` says whether an existing file may be replaced and whether each is synced; `check`
// may refuse (FileFailure) each path before its file is begun; `progress`, if any, is told how
// far each is; `with_peak` puts each sound's peak in its line (-v); no output written through a
// descriptor may be one of `read`.
using OutputCheck = std::function<void(const std::string& path)>;
void export_sounds(const Job& job, platform::Placing placing, const FilesRead& read, bool with_peak,
                   const OutputCheck& check, StopCheck& stop, ProgressListener* progress,
                   FileReport& report);

}  // namespace sndconv::cli
