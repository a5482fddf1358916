#pragma once
// FFmpeg's decoding of a file libsndfile does not read: M4A/AAC, MP4 and MOV soundtracks,
// WebM and Matroska, WMA, AMR, VOC, MP3, FLAC of any kind. It reads the input through the
// same virtual file and nothing else: no other file, no address, no protocol, only audio and
// audio-video containers, with the probing and the allocations bounded.

#include <memory>

#include "codec/decoder.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// The decoder of the file's first audio stream, or nothing with `refusal` set. `bytes` must
// outlive it.
std::unique_ptr<Decoder> open_with_ffmpeg(VirtualFile& bytes, Refusal& refusal);

}  // namespace sndconv::codec
