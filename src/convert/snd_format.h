#pragma once
// The .snd file: a 44-byte header, then the sample bytes copied unchanged from the input.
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

#include "ending/error_code.h"

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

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

// Samples are copied in blocks of this size, through one buffer that the copy owns: each block
// is read into it and written out from it.
constexpr int kSampleBlockSize = 1024;

// The header's bytes, formed field by field in file order. A field that does not fit stops the
// forming: `bytes` then holds what came before it (14 bytes for the rate, 32 for the length)
// and `overflow` is set.
struct FormedSndHeader {
  std::string bytes;
  std::optional<ErrorCode> overflow;
};
FormedSndHeader form_snd_header(std::string_view embed_name, double rate, double length_value);

// The 44 header bytes for a name of at most 10 bytes; the length field is one more than
// `length_value`. A rate outside 16 bits or a length + 1 outside 32 bits: Overflow (6).
std::string snd_header_bytes(std::string_view embed_name, double rate, double length_value);

// Writes the header to the output, each field when its turn comes: a rate that does not fit
// 16 bits fails (Overflow) with 14 bytes written, a length + 1 that does not fit 32 bits with
// 32 bytes written.
void write_snd_header(ByteSink& output, std::string_view embed_name, float rate,
                      float length_value);

// Copies `count` bytes from the input's position to the output in 1024-byte blocks, then
// closes the input and the output. A stop ends the copy between blocks, and after the closes
// (a last write that a signal gave up is not a finished file).
void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop);

// The fields of a header, read back.
struct SndFields {
  std::string name;  // the name field up to its first 0 byte, PC character set codes
  int rate = 0;      // signed 16 bits
  std::int32_t length_field = 0;
};

// The fields of a header's 44 bytes; nothing when `bytes` does not begin with the header's
// fixed bytes (or is shorter than a header).
std::optional<SndFields> parse_snd_header(std::string_view bytes);

}  // namespace sndconv
