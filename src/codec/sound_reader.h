#pragma once
// Reading a sound file of any format the codec knows, in blocks of float frames. The file's
// first bytes choose its decoder (codec/format_signature.h): libFLAC FLAC, libsndfile the
// formats it knows by them, FFmpeg the rest (and MPEG audio, whose decoder under libsndfile
// writes its own warnings to standard error); the other may try a file the first refuses or
// decodes nothing of, once, and libFLAC a file none knew, for FLAC frames inside it. Which of
// them reads a file is the codec's business: its name is told only for a user who asks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/channel_layouts.h"
#include "codec/plain_samples.h"
#include "codec/virtual_file.h"

namespace sndconv::codec {

// How the file holds its samples, where that matters to the conversion: 8-bit PCM can be
// taken as its own bytes.
enum class SampleFormat { UnsignedEightBit, SignedEightBit, Other };

struct SoundInfo {
  int rate = 0;  // 0 where the header gives none
  int channels = 0;
  // The frames the file holds, as the decoder reckons them; 0 when it does not know them
  // (then `frames_known` is false, and the file is decoded to its end).
  std::int64_t frames = 0;
  bool frames_known = true;
  // The frames the file's header declares where it declares more than the file holds (a
  // file cut short); 0 otherwise.
  std::int64_t declared_frames = 0;
  SampleFormat format = SampleFormat::Other;
  // Per channel, its place by the file's channel map or its format's fixed order; empty
  // when neither gives one.
  std::vector<ChannelPlace> places;
  // Whether `frames` is a fact: samples of a fixed size, every byte of them in a file of known
  // length. Any other count is a claim of the header's, which the bytes may not bear out.
  bool frames_certain = false;
  // A WAV whose data size said 0 with samples after it, read to the end of the file.
  bool data_size_zero = false;
  // The file holds integers (PCM, or a code that decodes to them), which are never NaN,
  // infinite or beyond full scale; float samples, a file's own or a decoder's, may be.
  bool integer_samples = false;
};

// What a decoder passed over of a damaged stream: frames skipped, their span given as silence.
struct Damage {
  std::int64_t frames = 0;
  double silent_seconds = 0;
};

// Why a file was not opened: by one decoder, or by the reader when none of them opened it
// (its reason then each decoder's: "libsndfile: …; FFmpeg: …").
struct Refusal {
  std::string reason;
  bool recognised = false;     // it (one of them) knew the format, and failed inside it
  bool final = false;          // a decoder's: the file is surely of its format, none other tried
  bool not_installed = false;  // the library that might have read it is a plug-in not there
};

class Decoder;

class SoundReader {
 public:
  // The file whose bytes `file` gives (it must outlive the reader), or nothing with
  // `refusal` set when no decoder opens it.
  static std::unique_ptr<SoundReader> open(VirtualFile& file, Refusal& refusal);
  static std::unique_ptr<SoundReader> open(VirtualFile& file, std::string& error);
  ~SoundReader();
  SoundReader(const SoundReader&) = delete;
  SoundReader& operator=(const SoundReader&) = delete;

  const SoundInfo& info() const;

  // Up to `frames` frames, interleaved, into `samples` (room for frames × channels floats),
  // full scale ±1. Gives the number of frames read: 0 at the end or after a decoding error
  // (then error() is not empty).
  std::size_t read(float* samples, std::size_t frames);
  // Up to `count` bytes of the samples as the file holds them (for 8-bit PCM, one a sample);
  // the number read, 0 at the end or after an error, as read(). Not to be mixed with read().
  std::size_t read_raw(unsigned char* bytes, std::size_t count);
  const std::string& error() const { return error_; }
  // After read() gave 0 with no error: true where the sound goes on at another rate or
  // channel count (a stream of joined parts), info() then telling the new part's shape. Each
  // part's samples are read as the first's.
  bool next_part();
  // The damage passed over so far.
  Damage damage() const;
  // What decodes the file: "libsndfile", "FFmpeg", "libFLAC", or this program's own reader of
  // plain samples as they come.
  const char* decoder_name() const { return decoder_name_; }
  // Where the file is plain samples of a fixed size from a known offset to a known end, each
  // of which this reader would give exactly as plain_to_floats() makes it: then any part of
  // it may be read by position instead of through the reader (never both). Nothing for the
  // other files. Asked before the first read; the reader is at its start after it.
  std::optional<PlainSamples> plain_samples();

 private:
  SoundReader(std::unique_ptr<Decoder> decoder, const char* decoder_name);

  std::unique_ptr<Decoder> decoder_;
  const char* decoder_name_;
  std::string error_;
};

}  // namespace sndconv::codec
