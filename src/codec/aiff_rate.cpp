/*
 * Finds the rate by walking the chunks of a FORM file from byte 12 until COMM turns up, then
 * decodes the 80-bit float in it. The caller's read position is saved before the walk and put back
 * after it, whether or not a rate was found.
 */
#include "codec/aiff_rate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sndconv::codec {

namespace {

std::uint32_t big_endian(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The 80-bit extended number: a sign, 15 bits of exponent biased by 16383, 64 of mantissa
// with its leading bit written out.
double extended(const unsigned char* bytes) {
  const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
  const std::uint64_t mantissa =
      (std::uint64_t{big_endian(bytes + 2)} << 32) | big_endian(bytes + 6);
  // The mantissa is taken as a whole number, so 63 more comes off the exponent: 44100 is held as
  // exponent 16398 and mantissa 44100 * 2^48, and 16398 - 16383 - 63 = -48 undoes the shift.
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (bytes[0] & 0x80) != 0 ? -value : value;
}

// The chunks looked through for COMM, which writers put first or nearly.
constexpr int kChunksLooked = 64;

std::optional<double> rate_from_start(VirtualFile& bytes) {
  std::array<unsigned char, 12> form{};
  if (bytes.seek(0, SeekOrigin::Start) != 0 || bytes.read(form.data(), 12) != 12 ||
      std::memcmp(form.data(), "FORM", 4) != 0) {
    return std::nullopt;
  }
  std::int64_t at = 12;
  for (int chunk = 0; chunk < kChunksLooked; ++chunk) {
    std::array<unsigned char, 8 + 18> head{};
    if (bytes.seek(at, SeekOrigin::Start) != at || bytes.read(head.data(), 8) != 8) break;
    const std::uint32_t size = big_endian(head.data() + 4);
    if (std::memcmp(head.data(), "COMM", 4) == 0) {
      if (size < 18 || bytes.read(head.data() + 8, 18) != 18) break;
      // Behind the 8-byte chunk header, channels (2 bytes), frames (4) and sample size (2) precede
      // the rate.
      return extended(head.data() + 8 + 8);
    }
    // Chunks are padded to even length: a size of 5 moves on 14 bytes.
    at += 8 + static_cast<std::int64_t>(size) + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> aiff_rate_field(VirtualFile& bytes) {
  const std::int64_t position = bytes.tell();
  const std::optional<double> rate = rate_from_start(bytes);
  bytes.seek(position, SeekOrigin::Start);
  return rate;
}

}  // namespace sndconv::codec
