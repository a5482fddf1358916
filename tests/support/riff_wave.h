#pragma once
// RIFF WAVE files put together byte by byte, for the fields and chunks no library writes as a
// test wants them (a byte rate that does not follow, a chunk before the format, a format block
// cut off). Sound files a library writes: support/sound_files.h (libsndfile) and
// support/encoded_fixture.h (FFmpeg).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/snd_bytes.h"

namespace sndconv::test_support {

// A format block's fields. The byte rate and the block's alignment follow from the others
// unless given; `extension` follows the 16 bytes (an extensible block's size, bits and
// sub-format).
struct WaveFormat {
  int tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  int channels = 1;
  std::int32_t rate = 11025;
  int bits = 8;
  std::optional<std::uint32_t> byte_rate{};
  std::optional<std::uint16_t> block_align{};
  std::string extension{};
};

inline std::string wave_format_block(const WaveFormat& format) {
  const int frame_bytes = format.channels * (format.bits / 8);
  const std::uint32_t byte_rate =
      format.byte_rate.value_or(static_cast<std::uint32_t>(format.rate * frame_bytes));
  const std::uint16_t block_align =
      format.block_align.value_or(static_cast<std::uint16_t>(frame_bytes));
  return little_endian(static_cast<std::uint16_t>(format.tag), 2) +
         little_endian(static_cast<std::uint16_t>(format.channels), 2) +
         little_endian(static_cast<std::uint32_t>(format.rate), 4) + little_endian(byte_rate, 4) +
         little_endian(block_align, 2) + little_endian(static_cast<std::uint16_t>(format.bits), 2) +
         format.extension;
}

// A chunk: its id, its size and its body, with the pad byte an odd body takes.
inline std::string riff_chunk(std::string_view id, std::string_view body) {
  std::string chunk(id);
  chunk += little_endian(static_cast<std::uint32_t>(body.size()), 4);
  chunk += body;
  if (body.size() % 2 == 1) chunk.push_back('\0');
  return chunk;
}

// "RIFF", the size of what follows (or `size` where given), "WAVE", then `chunks`.
inline std::string riff_wave(std::string_view chunks,
                             std::optional<std::uint32_t> size = std::nullopt) {
  const auto actual = static_cast<std::uint32_t>(4 + chunks.size());
  return "RIFF" + little_endian(size.value_or(actual), 4) + "WAVE" + std::string(chunks);
}

// A whole file: the chunks `before_format`, the format chunk, the chunks `before_data`, then
// the data chunk of `samples`, left without a pad byte as the last chunk of a file may be.
inline std::string wave_file(const WaveFormat& format, std::string_view samples,
                             std::string_view before_format = {},
                             std::string_view before_data = {}) {
  std::string chunks(before_format);
  chunks += riff_chunk("fmt ", wave_format_block(format));
  chunks += before_data;
  chunks += "data" + little_endian(static_cast<std::uint32_t>(samples.size()), 4);
  chunks += samples;
  return riff_wave(chunks);
}

// An 8-bit PCM file of `channels` at `rate`, `extra` chunks between the format and the data.
inline std::string wav_file(std::int16_t channels, std::int32_t rate, const std::string& samples,
                            const std::string& extra = "") {
  return wave_file({.channels = channels, .rate = rate}, samples, {}, extra);
}

}  // namespace sndconv::test_support
