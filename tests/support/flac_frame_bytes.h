#pragma once
// The parts of a FLAC frame that the tests write or change: a frame header's coded number,
// the CRC-8 over the header and the CRC-16 over the whole frame.

#include <cstdint>
#include <string>

namespace sndconv::test_support {

// A frame's number as FLAC codes it, appended: UTF-8's form, up to 36 bits.
inline void put_flac_coded_number(std::string& bytes, std::uint64_t number) {
  if (number < 0x80) {
    bytes += static_cast<char>(number);
    return;
  }
  int continuation = 1;
  while (number >= (std::uint64_t{1} << (5 * continuation + 6))) ++continuation;
  const auto lead_mask = static_cast<unsigned>(0xFF00 >> (continuation + 1)) & 0xFF;
  bytes += static_cast<char>(lead_mask | (number >> (6 * continuation)));
  for (int i = continuation - 1; i >= 0; --i) {
    bytes += static_cast<char>(0x80 | ((number >> (6 * i)) & 0x3F));
  }
}

// CRC-8, polynomial x^8 + x^2 + x + 1.
inline std::uint8_t flac_crc8(const std::string& bytes) {
  std::uint8_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
  }
  return crc;
}

// CRC-16, polynomial x^16 + x^15 + x^2 + 1.
inline std::uint16_t flac_crc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
  }
  return crc;
}

}  // namespace sndconv::test_support
