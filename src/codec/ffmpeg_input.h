#pragma once
// The one way FFmpeg reaches a file here: its I/O over the virtual file, an opener of other
// files that refuses every one, and the demuxers it may use. Only the FFmpeg decoder includes
// this.

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "codec/virtual_file.h"

namespace sndconv::codec {

struct FormatContextDeleter {
  void operator()(AVFormatContext* context) const;
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// The container of the file `bytes` gives, opened with every limit set, or nothing with
// `reason` (and `recognised`: whether a known format was found, if not one read here).
FormatContext open_container(VirtualFile& bytes, std::string& reason, bool& recognised);

// FFmpeg's words for an error number.
std::string ffmpeg_text(int error);

}  // namespace sndconv::codec
