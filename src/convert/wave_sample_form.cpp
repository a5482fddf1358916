/*
 * Walks the chunks of a WAV header held in memory until it meets the format block, then reads the
 * sample's format tag and bit width from it. Nothing is returned when the bytes end before the
 * fields needed.
 */
#include "convert/wave_sample_form.h"

#include <cstdint>
#include <string>

#include "convert/float_fields.h"

namespace sndconv {

namespace {

constexpr std::size_t kFirstChunk = 12;  // after "RIFF", its size and "WAVE"
constexpr std::size_t kChunkHead = 8;    // a chunk's tag and size
constexpr std::size_t kBitsOffset = 14;  // in the format block
constexpr std::size_t kSubFormatOffset = 24;
constexpr int kWaveExtensible = 0xFFFE;

}  // namespace

std::optional<WaveSampleForm> wave_sample_form(std::string_view header) {
  std::size_t at = kFirstChunk;
  // A chunk at 12 with size 5 has its body at 20 and the next chunk at 26, one pad byte included.
  while (at + kChunkHead <= header.size()) {
    const std::uint32_t size = unsigned_from_bytes(header, at + 4, 4);
    const std::size_t body = at + kChunkHead;
    if (header.substr(at, 4) == "fmt ") {
      // The bit width ends 16 bytes into the body, so this one check covers the format tag as
      // well.
      if (body + kBitsOffset + 2 > header.size()) return std::nullopt;
      WaveSampleForm form;
      form.format_tag = static_cast<int>(unsigned_from_bytes(header, body, 2));
      form.bits_per_sample = static_cast<int>(unsigned_from_bytes(header, body + kBitsOffset, 2));
      // The extensible tag only says that the actual format tag opens the sub-format field; the
      // bit width already read is kept.
      if (form.format_tag == kWaveExtensible) {
        if (body + kSubFormatOffset + 2 > header.size()) return std::nullopt;
        form.format_tag = static_cast<int>(unsigned_from_bytes(header, body + kSubFormatOffset, 2));
      }
      return form;
    }
    // Chunks are padded to an even size.
    at = body + size + (size % 2);
  }
  return std::nullopt;
}

}  // namespace sndconv
