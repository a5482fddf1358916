#pragma once
// A file of Ogg streams one after another (files joined with `cat`, a radio capture's chained
// streams), of which libsndfile reads the first alone: each stream decoded by a libsndfile
// decoder of its own over its own bytes, in turn; a stream of another rate or channel count is
// the sound's next part, one of the same shape goes on in the same part.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// libsndfile's decoder of the file, over each of its chained Ogg streams where it holds more
// than one; or nothing with `refusal` set. `bytes` must outlive it.
std::unique_ptr<Decoder> open_with_sndfile_chained(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
