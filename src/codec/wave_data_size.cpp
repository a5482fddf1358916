/*
 * Finds a WAVE file whose data chunk declares 0 bytes although samples follow, and lets it be read
 * as if that size were all ones. empty_data_size_at() walks the chunks and gives the position of
 * the size field, which is what UnsizedData takes as its `at`. The walk leaves the file's position
 * wherever it stopped, so a caller must seek before reading on. UnsizedData changes only the
 * buffers it hands out, never the file.
 */
#include "codec/wave_data_size.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sndconv::codec {

namespace {

// Chunks looked through for the data chunk before giving up: a WAV's header has a few.
constexpr int kMostChunks = 64;

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would reach
// the sign bit. Bytes 10 01 00 00 (hex) give 0x110.
std::uint32_t little_endian(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A short read counts as failure too, so a header cut off by the file's end stops the walk.
bool read_at(VirtualFile& bytes, std::int64_t at, unsigned char* buffer, std::int64_t count) {
  return bytes.seek(at, SeekOrigin::Start) == at && bytes.read(buffer, count) == count;
}

}  // namespace

bool begins_a_chunk(const unsigned char* header, std::int64_t left) {
  const bool named =
      std::all_of(header, header + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
  // The 8 is the chunk's own header: with 100 bytes left, a size of up to 92 passes.
  return named && (left < 0 || static_cast<std::int64_t>(little_endian(header + 4)) <= left - 8);
}

std::int64_t empty_data_size_at(VirtualFile& bytes) {
  std::array<unsigned char, 12> riff{};
  if (!read_at(bytes, 0, riff.data(), 12) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return -1;
  }
  std::int64_t at = 12;
  for (int chunk = 0; chunk < kMostChunks; ++chunk) {
    std::array<unsigned char, 8> header{};
    if (!read_at(bytes, at, header.data(), 8)) return -1;
    const std::uint32_t size = little_endian(header.data() + 4);
    if (std::memcmp(header.data(), "data", 4) == 0) {
      if (size != 0) return -1;
      std::array<unsigned char, 8> after{};
      const std::int64_t length = bytes.length();
      if (bytes.seek(at + 8, SeekOrigin::Start) != at + 8) return -1;
      const std::int64_t got = bytes.read(after.data(), 8);
      if (got <= 0) return -1;  // nothing after it: an empty sound
      // Fewer than 8 bytes cannot hold a chunk header, so they count as samples. A length of -1
      // makes the difference negative, which turns the size test off.
      if (got == 8 && begins_a_chunk(after.data(), length - at - 8)) return -1;
      return at + 4;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14. The sum is
    // 64-bit, so a huge size cannot wrap round and send the walk backwards.
    at += 8 + static_cast<std::int64_t>(size) + (size & 1);
  }
  return -1;
}

std::int64_t UnsizedData::read(void* buffer, std::int64_t count) {
  // Taken before the read, which moves the position.
  const std::int64_t from = bytes_.tell();
  const std::int64_t got = bytes_.read(buffer, count);
  if (got <= 0 || from < 0) return got;
  auto* out = static_cast<unsigned char*>(buffer);
  // Patches just the overlap of the field with this read. With the field at 40, a read of 20 bytes
  // from 32 changes out[8] to out[11]; one starting at 42 changes out[0] and out[1].
  for (std::int64_t i = std::max(at_, from); i < std::min(at_ + 4, from + got); ++i) {
    out[i - from] = 0xFF;
  }
  return got;
}

}  // namespace sndconv::codec
