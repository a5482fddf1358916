#pragma once
// The format and sample bytes of a WAV file, read chunk by chunk: what an export is checked by.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sndconv::test_support {

struct WavData {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::string samples;
};

inline std::uint32_t wav_field(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

// Nothing when the bytes are no RIFF WAVE file with a format and a data chunk.
inline std::optional<WavData> read_wav_data(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  WavData wav;
  bool format = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = wav_field(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (body + size > bytes.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      wav.channels = static_cast<int>(wav_field(bytes, body + 2, 2));
      wav.rate = static_cast<int>(wav_field(bytes, body + 4, 4));
      wav.bits = static_cast<int>(wav_field(bytes, body + 14, 2));
      format = true;
    } else if (id == "data") {
      if (!format) return std::nullopt;
      wav.samples = std::string(bytes.substr(body, size));
      return wav;
    }
    at = body + size + (size & 1U);
  }
  return std::nullopt;
}

}  // namespace sndconv::test_support
