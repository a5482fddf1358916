#pragma once
// One library's decoding of an open file, behind the reader: the codec's own files only.

#include <cstddef>
#include <optional>
#include <string>

#include "codec/sound_reader.h"

namespace sndconv::codec {

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual const SoundInfo& info() const = 0;
  // As SoundReader's: 0 at the end, or after a failure with `error` set.
  virtual std::size_t read(float* samples, std::size_t frames, std::string& error) = 0;
  virtual std::size_t read_raw(unsigned char* bytes, std::size_t count, std::string& error) = 0;
  // Back to the first frame; false where the decoder cannot go back.
  virtual bool rewind() = 0;
  // As SoundReader's.
  virtual bool next_part() { return false; }
  virtual Damage damage() const { return {}; }
  // As SoundReader's; called before the first read, and leaves the decoder at its start.
  virtual std::optional<PlainSamples> plain_samples() { return std::nullopt; }
};

}  // namespace sndconv::codec
