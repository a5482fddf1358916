#pragma once
// The .snd file's header: 44 bytes, then the sample bytes.
//
//   offset size  value
//        0    1  0x1A
//        1    1  0x00
//        2    1  0x01
//        3    1  0x00
//        4   10  the embedded name, padded with 0x00 to 10 bytes (no terminator of its own)
//       14    2  sample rate in samples per second, signed 16-bit little-endian
//       16    1  0xFF
//       17    1  0x00
//       18    1  0xFF
//       19    1  0xFF
//       20   12  0x00
//       32    4  the length value + 1, signed 32-bit little-endian (not in general the
//                number of sample bytes that follow)
//       36    8  0x00
//       44  ...  the sample bytes

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace sndconv {

class ByteSink;

struct SndHeader {
  static constexpr std::size_t kSize = 44;
  static constexpr std::size_t kNameOffset = 4;
  static constexpr std::size_t kNameSize = 10;
  static constexpr std::size_t kRateOffset = 14;
  static constexpr std::size_t kLengthOffset = 32;
  static constexpr std::string_view kLeadIn{"\x1A\x00\x01\x00", 4};
  static constexpr std::string_view kAfterRate{"\xFF\x00\xFF\xFF", 4};
  static constexpr std::size_t kZerosAfterMarker = 12;
  static constexpr std::size_t kZerosAfterLength = 8;
};

// The header's bytes, formed field by field in file order. A field that does not fit stops the
// forming: `bytes` then holds what came before it (14 bytes for the rate, 32 for the length)
// and `overflow` is set.
struct FormedSndHeader {
  std::string bytes;
  bool overflow = false;
};
FormedSndHeader form_snd_header(std::string_view embed_name, double rate, double length_value);

// The 44 header bytes for a name of at most 10 bytes; the length field is one more than
// `length_value`. A rate outside 16 bits or a length + 1 outside 32 bits: FieldOverflow.
std::string snd_header_bytes(std::string_view embed_name, double rate, double length_value);

// Writes the header to the output, each field when its turn comes: a rate that does not fit
// 16 bits fails (FieldOverflow) with 14 bytes written, a length + 1 that does not fit 32 bits with
// 32 bytes written.
void write_snd_header(ByteSink& output, std::string_view embed_name, float rate,
                      float length_value);

}  // namespace sndconv
