#pragma once
// An iTunes tag added to an MP4 file that FFmpeg wrote, as Apple's encoders leave one: a
// freeform item ("----", named in com.apple.iTunes) in a udta box of its own at the end of the
// moov box, which must follow the samples so that no offset into them moves.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/whole_file.h"

namespace sndconv::test_support {

namespace mp4_detail {

inline std::string big_endian32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

inline std::string box(const char* type, const std::string& payload) {
  return big_endian32(static_cast<std::uint32_t>(8 + payload.size())) + type + payload;
}

inline std::uint32_t read32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace mp4_detail

inline void add_itunes_tag(const std::filesystem::path& path, const std::string& name,
                           const std::string& value) {
  using namespace mp4_detail;
  const std::string full(4, '\0');  // a full box's version and flags
  const std::string item =
      box("----", box("mean", full + "com.apple.iTunes") + box("name", full + name) +
                      box("data", big_endian32(1) + big_endian32(0) + value));
  const std::string handler = box("hdlr", full + full + "mdirappl" + std::string(9, '\0'));
  const std::string udta = box("udta", box("meta", full + handler + box("ilst", item)));
  std::string bytes = read_file(path);
  bool samples_seen = false;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::uint32_t size = read32(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (size < 8 || at + size > bytes.size()) break;
    if (type == "mdat") samples_seen = true;
    if (type == "moov") {
      if (!samples_seen) throw std::runtime_error("MP4 tag: the moov box comes before the samples");
      bytes.insert(at + size, udta);
      bytes.replace(at, 4, big_endian32(static_cast<std::uint32_t>(size + udta.size())));
      write_file(path, bytes);
      return;
    }
    at += size;
  }
  throw std::runtime_error("MP4 tag: no moov box");
}

// The iTunSMPB value of an encoding: its priming, its padding and the samples it was given.
inline std::string itunes_smpb(std::int64_t priming, std::int64_t padding, std::int64_t samples) {
  char text[96];
  std::snprintf(text, sizeof text,
                " 00000000 %08" PRIX64 " %08" PRIX64 " %016" PRIX64 " 00000000 00000000",
                static_cast<std::uint64_t>(priming), static_cast<std::uint64_t>(padding),
                static_cast<std::uint64_t>(samples));
  return text;
}

}  // namespace sndconv::test_support
