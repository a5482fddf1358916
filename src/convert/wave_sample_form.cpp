#include "convert/wave_sample_form.h"

#include <cstdint>
#include <string>

namespace sndconv {

namespace {

constexpr std::size_t kFirstChunk = 12;  // after "RIFF", its size and "WAVE"
constexpr std::size_t kChunkHead = 8;    // a chunk's tag and size
constexpr std::size_t kBitsOffset = 14;  // in the format block
constexpr std::size_t kSubFormatOffset = 24;
constexpr int kWaveExtensible = 0xFFFE;

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i > 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

}  // namespace

std::optional<WaveSampleForm> wave_sample_form(std::string_view header) {
  std::size_t at = kFirstChunk;
  while (at + kChunkHead <= header.size()) {
    const std::uint32_t size = little_endian(header, at + 4, 4);
    const std::size_t body = at + kChunkHead;
    if (header.substr(at, 4) == "fmt ") {
      if (body + kBitsOffset + 2 > header.size()) return std::nullopt;
      WaveSampleForm form;
      form.format_tag = static_cast<int>(little_endian(header, body, 2));
      form.bits_per_sample = static_cast<int>(little_endian(header, body + kBitsOffset, 2));
      if (form.format_tag == kWaveExtensible) {
        if (body + kSubFormatOffset + 2 > header.size()) return std::nullopt;
        form.format_tag = static_cast<int>(little_endian(header, body + kSubFormatOffset, 2));
      }
      return form;
    }
    // Chunks are padded to an even size.
    at = body + size + (size % 2);
  }
  return std::nullopt;
}

}  // namespace sndconv
