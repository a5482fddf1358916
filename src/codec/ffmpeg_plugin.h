#pragma once
// The FFmpeg decoder as the program reaches it: from its plug-in, a shared object of its own
// that alone links FFmpeg's libraries, loaded the first time a file calls for it and kept for
// the rest of the process. A run that never needs it never loads FFmpeg.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// As open_with_ffmpeg (codec/ffmpeg_decoder.h). Without the plug-in, or with one that does
// not load or is of another version, nothing, with `refusal` saying so and `not_installed`
// set.
std::unique_ptr<Decoder> open_with_ffmpeg_plugin(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
