#pragma once
// What a file's first bytes say it is, and so which library decodes it: the same whatever
// road the bytes came by. A library is handed only a format it knows by these bytes (one
// handed a file it does not know goes looking for other files to explain it).

#include <cstddef>
#include <span>
#include <string_view>

namespace sndconv::codec {

// The decoders of a file: the libraries, and the reader of plain samples that only reads on
// (codec/pcm_stream_decoder.h); None where there is no such one to try.
enum class DecoderChoice { Sndfile, Ffmpeg, Flac, PcmStream, None };

struct FormatSignature {
  std::string_view format;  // its usual name, for the reader's reasons
  // Where the bytes are and what they are: the first part must match, the second too
  // where it is not empty.
  std::size_t at = 0;
  std::string_view bytes;
  std::string_view mask;  // the bits of `bytes` compared, where not all of them are
  std::size_t also_at = 0;
  std::string_view also;
  DecoderChoice first = DecoderChoice::Ffmpeg;
  // The one that may try a file the first refuses, or whose samples it cannot decode.
  DecoderChoice second = DecoderChoice::None;
  // The decoder of this format goes back to any byte of it (an index after the samples):
  // a pipe of it is kept whole.
  bool needs_whole = false;
  // The one that reads it from a pipe before the first tries (which, where it is libsndfile,
  // needs the pipe whole).
  DecoderChoice on_a_pipe = DecoderChoice::None;
};

// The first bytes the recogniser looks at: no signature lies beyond them.
inline constexpr std::size_t kSignatureBytes = 64;

// The signature of the file whose first bytes (up to kSignatureBytes; fewer when the file
// is shorter) are `head`, or nothing when none names it: then FFmpeg's bounded probe
// decides.
const FormatSignature* recognise_format(std::span<const unsigned char> head);

}  // namespace sndconv::codec
