#pragma once
// A sound input open for decoding from its first byte: the codec's reader over the core's
// source. The rate a decoder gives is checked here, once for every decoder.

#include <memory>

#include "codec/sound_reader.h"
#include "convert/source_file.h"

namespace sndconv {

class SeekableSource;

struct OpenInput {
  // Seeks `input` to its start and opens it. Failures: DecodeFailure when no decoder reads it
  // or its header gives it no rate; the source's own failure.
  explicit OpenInput(SeekableSource& input);
  SourceFile file;
  std::unique_ptr<codec::SoundReader> reader;  // reads `file`: declared after it
};

}  // namespace sndconv
