#pragma once
// FLAC decoded by its reference library's stream decoder, read through the virtual file: every
// bit depth (4 to 32), every block size, frames whose rate or channel count change (each run
// of one shape a part of the sound), a total length in the header taken as a hint only. A
// stream that lacks its header or begins mid-way is read from its first valid frame; a frame
// that fails its checks is skipped, the library giving its span as silence, and the decoder
// counts them.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// Whether the first bytes are a FLAC stream's marker (after an ID3 tag, if one comes first).
bool looks_like_flac(VirtualFile& bytes);

// The decoder of the stream, its first good frame decoded, or nothing with `refusal` set
// (recognised where a frame's sync was found at all). `bytes` must outlive it.
std::unique_ptr<Decoder> open_with_flac(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
