#pragma once
// The samples of a RIFF WAVE or AIFF file of plain PCM or floats, read from its start to its
// end and never back: the decoder of such a file that comes through a pipe, which is then kept
// only as far back as a decoder may seek, not whole (libsndfile reckons a file's chunks from
// its length, which a pipe has only at its end). It gives the samples libsndfile gives of the
// same file by name; a header it does not take (another codec, a channel map of AIFF's, a rate
// that is no whole number) is refused, and the file is libsndfile's.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// The decoder, its position just after the header, or nothing with `refusal` set. `bytes`
// must outlive it.
std::unique_ptr<Decoder> open_pcm_stream(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
