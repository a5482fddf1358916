#pragma once
// The bytes of a .snd header, laid out here apart from the program's own writer, so that the
// tests hold the program to a second account of the format.

#include <cstddef>
#include <cstdint>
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

}  // namespace sndconv::test_support
