/*
 * Bridges the C entry points to the C++ decoder; release() passes ownership to the caller, null
 * meaning a refusal.
 */
#include "codec/ffmpeg_plugin_entry.h"

#include "codec/ffmpeg_decoder.h"

const char* sndconv_ffmpeg_version() { return SNDCONV_VERSION; }

sndconv::codec::Decoder* sndconv_ffmpeg_open(sndconv::codec::VirtualFile* bytes,
                                             sndconv::codec::Refusal* refusal) {
  return sndconv::codec::open_with_ffmpeg(*bytes, *refusal).release();
}
