#include "codec/format_signature.h"

#include <array>

namespace sndconv::codec {

namespace {

using namespace std::string_view_literals;

constexpr auto kSndfile = DecoderChoice::Sndfile;
constexpr auto kFfmpeg = DecoderChoice::Ffmpeg;
constexpr auto kFlac = DecoderChoice::Flac;
constexpr auto kNone = DecoderChoice::None;
constexpr auto kPcm = DecoderChoice::PcmStream;

// One line a format. libsndfile's lines are the formats it knows by these very bytes; a
// file it refuses (a codec inside it that it does not decode) is FFmpeg's to try next.
// FFmpeg's lines say what its probe would find anyway, and which of them needs all of a pipe.
// WAV and AIFF of plain samples are read from a pipe as they come, kept only a window back.
// libsndfile's formats with no signature (headerless, HTK, MAT4, MPC 2000, SD2) are not
// here: its own guess at them is the search for other files this table keeps it from.
constexpr std::array kSignatures{
    FormatSignature{"WAV", 0, "RIFF"sv, {}, 8, "WAVE"sv, kSndfile, kFfmpeg, false, kPcm},
    FormatSignature{"WAV (big-endian)", 0, "RIFX"sv, {}, 8, "WAVE"sv, kSndfile, kFfmpeg, false,
                    kPcm},
    FormatSignature{"RF64", 0, "RF64"sv, {}, 8, "WAVE"sv, kSndfile, kFfmpeg, false, kPcm},
    FormatSignature{"BW64", 0, "BW64"sv, {}, 8, "WAVE"sv, kFfmpeg, kNone},
    FormatSignature{"W64", 0, "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"sv, {}, 24,
                    "wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv, kSndfile, kFfmpeg},
    FormatSignature{"AIFF", 0, "FORM"sv, {}, 8, "AIFF"sv, kSndfile, kFfmpeg, false, kPcm},
    FormatSignature{"AIFF-C", 0, "FORM"sv, {}, 8, "AIFC"sv, kSndfile, kFfmpeg, false, kPcm},
    FormatSignature{"8SVX", 0, "FORM"sv, {}, 8, "8SVX"sv, kSndfile, kFfmpeg},
    FormatSignature{"16SV", 0, "FORM"sv, {}, 8, "16SV"sv, kSndfile, kFfmpeg},
    FormatSignature{"AU", 0, ".snd"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"AU (little-endian)", 0, "dns."sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"CAF", 0, "caff"sv, {}, 0, {}, kSndfile, kFfmpeg},
    // FLAC by its own library, which reads every depth and shape of it, and damage.
    FormatSignature{"FLAC", 0, "fLaC"sv, {}, 0, {}, kFlac, kFfmpeg},
    FormatSignature{"Ogg", 0, "OggS"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"VOC", 0, "Creative Voice File\x1A"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"NIST SPHERE", 0, "NIST_1A\n"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"AVR", 0, "2BIT"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"PAF", 0, " paf"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"PAF (little-endian)", 0, "fap "sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"PVF", 0, "PVF1\n"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"XI", 0, "Extended Instrument:"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"MAT5", 0, "MATLAB 5.0 MAT-file"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"IRCAM", 0, "\x64\xA3\x00\x00"sv, "\xFF\xFF\xF8\xFF"sv, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"IRCAM", 0, "\x00\x00\xA3\x64"sv, "\xFF\xF8\xFF\xFF"sv, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"WVE", 0, "ALawSoundFile**"sv, {}, 0, {}, kSndfile, kFfmpeg},
    FormatSignature{"SDS", 0, "\xF0\x7E\x00\x01"sv, "\xFF\xFF\x00\xFF"sv, 0, {}, kSndfile, kFfmpeg},
    // MPEG audio: libsndfile's decoder of it writes its own warnings to standard error.
    // FFmpeg's looks at its end for a tag, and trims the encoder's padding by what it finds.
    FormatSignature{"MP3 (ID3)", 0, "ID3"sv, {}, 0, {}, kFfmpeg, kSndfile, true},
    FormatSignature{"MPEG audio layer III", 0, "\xFF\xE2"sv, "\xFF\xE6"sv, 0, {}, kFfmpeg, kSndfile,
                    true},
    FormatSignature{"MPEG audio layer II", 0, "\xFF\xE4"sv, "\xFF\xE6"sv, 0, {}, kFfmpeg, kSndfile,
                    true},
    FormatSignature{"MPEG audio layer I", 0, "\xFF\xE6"sv, "\xFF\xE6"sv, 0, {}, kFfmpeg, kSndfile,
                    true},
    FormatSignature{"AAC (ADTS)", 0, "\xFF\xF0"sv, "\xFF\xF6"sv, 0, {}, kFfmpeg, kNone},
    // MP4 and QuickTime: the index of the samples may come after them.
    FormatSignature{"MP4", 4, "ftyp"sv, {}, 0, {}, kFfmpeg, kNone, true},
    FormatSignature{"QuickTime", 4, "moov"sv, {}, 0, {}, kFfmpeg, kNone, true},
    FormatSignature{"QuickTime", 4, "mdat"sv, {}, 0, {}, kFfmpeg, kNone, true},
    FormatSignature{"QuickTime", 4, "wide"sv, {}, 0, {}, kFfmpeg, kNone, true},
    FormatSignature{"QuickTime", 4, "free"sv, {}, 0, {}, kFfmpeg, kNone, true},
    FormatSignature{"Matroska or WebM", 0, "\x1A\x45\xDF\xA3"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"ASF (WMA)", 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"AVI", 0, "RIFF"sv, {}, 8, "AVI "sv, kFfmpeg, kNone},
    FormatSignature{"AC-3", 0, "\x0B\x77"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"DTS", 0, "\x7F\xFE\x80\x01"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"WavPack", 0, "wvpk"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"TTA", 0, "TTA1"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"Monkey's Audio", 0, "MAC "sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"Musepack", 0, "MPCK"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"Musepack", 0, "MP+"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"AMR", 0, "#!AMR"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"FLV", 0, "FLV\x01"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"TAK", 0, "tBaK"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"Shorten", 0, "ajkg"sv, {}, 0, {}, kFfmpeg, kNone},
    FormatSignature{"MPEG program stream", 0, "\x00\x00\x01\xBA"sv, {}, 0, {}, kFfmpeg, kNone},
};

// Whether `head` holds `bytes` at `at` (under `mask`, where one is given); a head too short
// for them never matches.
bool holds(std::span<const unsigned char> head, std::size_t at, std::string_view bytes,
           std::string_view mask = {}) {
  if (bytes.empty()) return true;
  if (at > head.size() || head.size() - at < bytes.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto bits = mask.empty() ? 0xFFU : static_cast<unsigned char>(mask[i]);
    if ((head[at + i] & bits) != (static_cast<unsigned char>(bytes[i]) & bits)) return false;
  }
  return true;
}

}  // namespace

const FormatSignature* recognise_format(std::span<const unsigned char> head) {
  for (const FormatSignature& signature : kSignatures) {
    if (holds(head, signature.at, signature.bytes, signature.mask) &&
        holds(head, signature.also_at, signature.also)) {
      return &signature;
    }
  }
  return nullptr;
}

}  // namespace sndconv::codec
