#pragma once
// The bytes of a .snd header, laid out here apart from the program's own writer, so that the
// tests hold the program to a second account of the format.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sndconv::test_support {

// The low `width` bytes of `value`, least significant first.
inline std::string little_endian(std::uint32_t value, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < width; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
  return bytes;
}

// The 44 header bytes: the embedded name (up to 10 bytes) padded with NULs, the rate's low 16
// bits, and the length field.
inline std::string snd_header(std::string_view name, std::int32_t rate, std::int32_t length_field) {
  std::string header("\x1A\x00\x01\x00", 4);
  header += name;
  header.append(10 - name.size(), '\0');
  header += little_endian(static_cast<std::uint32_t>(rate), 2);
  header += std::string("\xFF\x00\xFF\xFF", 4);
  header.append(12, '\0');
  header += little_endian(static_cast<std::uint32_t>(length_field), 4);
  header.append(8, '\0');
  return header;
}

// The fields of a header, read back by the same account.
struct SndHeaderFields {
  std::string name;  // up to its first 0 byte
  int rate = 0;                   // unsigned 16 bits, as the form has them
  std::int64_t length_field = 0;  // unsigned 32 bits
};

// The fields of the 44 bytes `bytes` begins with; nothing when they are fewer or their fixed
// bytes are not the header's.
inline std::optional<SndHeaderFields> snd_header_fields(std::string_view bytes) {
  if (bytes.size() < 44 || bytes.substr(0, 4) != std::string_view("\x1A\x00\x01\x00", 4) ||
      bytes.substr(16, 4) != std::string_view("\xFF\x00\xFF\xFF", 4)) {
    return std::nullopt;
  }
  const auto byte = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
  };
  SndHeaderFields fields;
  const std::string_view name = bytes.substr(4, 10);
  fields.name = std::string(name.substr(0, name.find('\0')));
  fields.rate = static_cast<int>(byte(14) | byte(15) << 8);
  fields.length_field = byte(32) | byte(33) << 8 | byte(34) << 16 | byte(35) << 24;
  return fields;
}

}  // namespace sndconv::test_support
