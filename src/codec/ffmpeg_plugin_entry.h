#pragma once
// The FFmpeg decoder's plug-in as the program sees it: two functions with C names, looked up
// by those names once the shared object is loaded. Only the program and the plug-in of one
// build of one version may meet: the types passed are the codec's own C++ classes.

#include "codec/decoder.h"
#include "codec/virtual_file.h"

extern "C" {

// The version the plug-in was built as (the program's own, "1.2.0"); the program takes a
// plug-in of its own version alone.
[[gnu::visibility("default")]] const char* sndconv_ffmpeg_version();

// FFmpeg's decoder of the file `bytes` gives (it must outlive the decoder), for the caller to
// delete; null with `refusal` set when FFmpeg does not open it.
[[gnu::visibility("default")]] sndconv::codec::Decoder* sndconv_ffmpeg_open(
    sndconv::codec::VirtualFile* bytes, sndconv::codec::Refusal* refusal);
}

namespace sndconv::codec {

inline constexpr const char* kPluginVersionSymbol = "sndconv_ffmpeg_version";
inline constexpr const char* kPluginOpenSymbol = "sndconv_ffmpeg_open";
using PluginVersion = decltype(&sndconv_ffmpeg_version);
using PluginOpen = decltype(&sndconv_ffmpeg_open);

}  // namespace sndconv::codec
