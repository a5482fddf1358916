#pragma once
// libsndfile's decoding of a file: WAV, AIFF, CAF, W64, AU, FLAC, Ogg, Opus and the rest it
// knows.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// The decoder, or nothing with `refusal` set. `bytes` must outlive it.
std::unique_ptr<Decoder> open_with_sndfile(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
