/*
 * Forms the .snd header as bytes in memory, then either returns it or writes it to a sink. Both
 * ways share one forming routine, which stops at the first number that does not fit and sets a
 * flag; the callers turn that flag into FieldOverflow, before or after the partial bytes are used.
 */
#include "convert/snd_header.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"

namespace sndconv {

namespace {

std::string little_endian(std::uint32_t value, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < width; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
  return bytes;
}

}  // namespace

FormedSndHeader form_snd_header(std::string_view embed_name, double rate, double length_value) {
  FormedSndHeader header;
  std::string& bytes = header.bytes;
  bytes.append(SndHeader::kLeadIn);
  bytes.append(embed_name);
  if (embed_name.size() < SndHeader::kNameSize) {
    bytes.append(SndHeader::kNameSize - embed_name.size(), '\0');
  }
  const std::optional<std::int16_t> rate_field = fit_int16(rate);
  // Returning here leaves the 4 lead-in bytes and the 10 of the name.
  if (!rate_field) {
    header.overflow = true;
    return header;
  }
  bytes.append(little_endian(static_cast<std::uint16_t>(*rate_field), 2));
  bytes.append(SndHeader::kAfterRate);
  bytes.append(SndHeader::kZerosAfterMarker, '\0');
  // The + 1 is formed in double, so a length of 2^24 is not rounded back by a float.
  const std::optional<std::int32_t> length_field =
      fit_int32(length_value + 1.0);
  if (!length_field) {
    header.overflow = true;
    return header;
  }
  // The largest length that fits is 2147483646: its field is 2147483647, stored as FF FF FF 7F.
  bytes.append(little_endian(static_cast<std::uint32_t>(*length_field), 4));
  bytes.append(SndHeader::kZerosAfterLength, '\0');
  return header;
}

std::string snd_header_bytes(std::string_view embed_name, double rate, double length_value) {
  FormedSndHeader header = form_snd_header(embed_name, rate, length_value);
  // Raised before the return, so a caller never receives a partial header.
  if (header.overflow) raise_failure(FailureKind::FieldOverflow);
  return std::move(header.bytes);
}

void write_snd_header(ByteSink& output, std::string_view embed_name, float rate,
                      float length_value) {
  const FormedSndHeader header = form_snd_header(embed_name, rate, length_value);
  // Written before the flag is tested, so the fields ahead of the misfit still reach the output.
  output.write(header.bytes);
  if (header.overflow) raise_failure(FailureKind::FieldOverflow);
}

}  // namespace sndconv
