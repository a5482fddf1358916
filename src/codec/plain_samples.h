#pragma once
// Samples a file holds as plain numbers of one size, frame after frame from a known offset to
// a known end: bytes that can be read anywhere, by many threads at once, and turned into the
// floats the decoders give without a decoder.

#include <cstddef>
#include <cstdint>

namespace sndconv::codec {

enum class PlainEncoding { Unsigned8, Signed8, Signed16, Signed24, Signed32, Float32, Float64 };

// The bytes of one sample.
int bytes_of(PlainEncoding encoding);

struct PlainSamples {
  std::int64_t offset = 0;  // of the first frame's first byte in the file
  std::int64_t frames = 0;  // every frame from there on is whole
  int channels = 0;
  PlainEncoding encoding = PlainEncoding::Signed16;
  bool big_endian = false;

  std::size_t frame_bytes() const {
    return static_cast<std::size_t>(channels) * static_cast<std::size_t>(bytes_of(encoding));
  }
};

// `count` samples of `encoding` from `bytes` as floats, full scale ±1: an integer over
// 2^(bits-1) (exact: the scale is a power of two), a float as it is, a double rounded to a
// float. The values libsndfile gives with its floats scaled.
void plain_to_floats(PlainEncoding encoding, bool big_endian, const unsigned char* bytes,
                     std::size_t count, float* samples);

}  // namespace sndconv::codec
