/*
 * Turns the raw bytes of plain PCM or float samples into native floats, integers scaled so that
 * full range spans -1 to 1. plain_to_floats picks the byte order once, to_floats picks the
 * encoding, and convert_each then runs one loop with both fixed at compile time. No state is kept
 * between calls, so a caller may convert a stream block by block, provided each block holds whole
 * samples.
 */
#include "codec/plain_samples.h"

#include <cstring>

namespace sndconv::codec {

namespace {

// The unsigned number of `Width` bytes at `at`, in the file's byte order: written out byte by
// byte, which the compiler turns into one load (and a swap) in a loop it vectorises.
template <int Width, bool Big>
std::uint64_t number_at(const unsigned char* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < Width; ++i) {
    // Takes the most significant byte first: little-endian bytes 34 12 are read at index 1, then
    // 0, giving 0x1234.
    const int from = Big ? i : Width - 1 - i;
    value = (value << 8) | at[from];
  }
  return value;
}

template <int Width, bool Big, typename Convert>
void convert_each(const unsigned char* bytes, std::size_t count, float* samples, Convert convert) {
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = convert(number_at<Width, Big>(bytes + i * Width));
  }
}

template <bool Big>
void to_floats(PlainEncoding encoding, const unsigned char* bytes, std::size_t count,
               float* samples) {
  switch (encoding) {
    case PlainEncoding::Unsigned8:
      return convert_each<1, Big>(bytes, count, samples, [](std::uint64_t value) {
        // Unsigned bytes are centred on 0x80: 0 gives -1, 0x80 gives 0 and 0xFF gives 127/128.
        return static_cast<float>(static_cast<int>(value) - 0x80) * (1.0F / 0x80);
      });
    case PlainEncoding::Signed8:
      return convert_each<1, Big>(bytes, count, samples, [](std::uint64_t value) {
        return static_cast<float>(static_cast<std::int8_t>(value)) * (1.0F / 0x80);
      });
    case PlainEncoding::Signed16:
      return convert_each<2, Big>(bytes, count, samples, [](std::uint64_t value) {
        return static_cast<float>(static_cast<std::int16_t>(value)) * (1.0F / 0x8000);
      });
    case PlainEncoding::Signed24:
      // As a 32-bit number of the same scale, its low byte zero.
      return convert_each<3, Big>(bytes, count, samples, [](std::uint64_t value) {
        // The shift puts the 24-bit sign bit at bit 31: 0xFFFFFF becomes 0xFFFFFF00, or -256,
        // which scales to -1/8388608.
        return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8)) *
               (1.0F / 0x80000000U);
      });
    case PlainEncoding::Signed32:
      return convert_each<4, Big>(bytes, count, samples, [](std::uint64_t value) {
        // A float holds 24 significant bits, so 0x7FFFFFFF rounds up to exactly 1.0.
        return static_cast<float>(static_cast<std::int32_t>(value)) * (1.0F / 0x80000000U);
      });
    case PlainEncoding::Float32:
      return convert_each<4, Big>(bytes, count, samples, [](std::uint64_t value) {
        // Narrowed first so that the copy takes the right four bytes on a host of either byte
        // order. Values beyond 1 are not clamped.
        const auto bits = static_cast<std::uint32_t>(value);
        float sample = 0;
        std::memcpy(&sample, &bits, sizeof sample);
        return sample;
      });
    case PlainEncoding::Float64:
      return convert_each<8, Big>(bytes, count, samples, [](std::uint64_t bits) {
        double sample = 0;
        std::memcpy(&sample, &bits, sizeof sample);
        return static_cast<float>(sample);
      });
  }
}

}  // namespace

// These widths must match those given to convert_each, since PcmStreamDecoder sizes its frames by
// them.
int bytes_of(PlainEncoding encoding) {
  switch (encoding) {
    case PlainEncoding::Unsigned8:
    case PlainEncoding::Signed8:
      return 1;
    case PlainEncoding::Signed16:
      return 2;
    case PlainEncoding::Signed24:
      return 3;
    case PlainEncoding::Signed32:
    case PlainEncoding::Float32:
      return 4;
    case PlainEncoding::Float64:
      return 8;
  }
  return 1;
}

// `count` is of samples over all channels, not frames or bytes.
void plain_to_floats(PlainEncoding encoding, bool big_endian, const unsigned char* bytes,
                     std::size_t count, float* samples) {
  if (big_endian) {
    to_floats<true>(encoding, bytes, count, samples);
  } else {
    to_floats<false>(encoding, bytes, count, samples);
  }
}

}  // namespace sndconv::codec
