#pragma once
// Reading a sound file of any format libsndfile knows, in blocks of float frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/virtual_file.h"

namespace sndconv::codec {

// How the file holds its samples, where that matters to the conversion: 8-bit PCM can be
// taken as its own bytes.
enum class SampleFormat { UnsignedEightBit, SignedEightBit, Other };

struct SoundInfo {
  int rate = 0;
  int channels = 0;
  std::int64_t frames = 0;  // the frames the file holds, as the library reckons them
  // The frames the file's header declares where it declares more than the file holds (a
  // file cut short); 0 otherwise.
  std::int64_t declared_frames = 0;
  SampleFormat format = SampleFormat::Other;
  // Per channel, whether the file's channel map names it the low-frequency effects channel;
  // empty when the file has no map.
  std::vector<bool> low_frequency;
};

class SoundReader {
 public:
  // The file whose bytes `file` gives (it must outlive the reader), or nothing with `error`
  // set to the library's reason when it cannot be decoded.
  static std::unique_ptr<SoundReader> open(VirtualFile& file, std::string& error);
  ~SoundReader();
  SoundReader(const SoundReader&) = delete;
  SoundReader& operator=(const SoundReader&) = delete;

  const SoundInfo& info() const { return info_; }

  // Up to `frames` frames, interleaved, into `samples` (room for frames × channels floats),
  // full scale ±1. Gives the number of frames read: 0 at the end or after a decoding error
  // (then error() is not empty).
  std::size_t read(float* samples, std::size_t frames);
  // Up to `count` bytes of the samples as the file holds them (for 8-bit PCM, one a sample);
  // the number read, 0 at the end or after an error, as read(). Not to be mixed with read().
  std::size_t read_raw(unsigned char* bytes, std::size_t count);
  const std::string& error() const { return error_; }

 private:
  struct File;
  explicit SoundReader(std::unique_ptr<File> file, SoundInfo info);

  std::unique_ptr<File> file_;
  SoundInfo info_;
  std::string error_;
};

}  // namespace sndconv::codec
