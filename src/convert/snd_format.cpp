/*
 * Builds the 44-byte .snd header, copies sample bytes and reads header fields back. One routine
 * forms the bytes in file order and records a misfit instead of raising it; one caller raises
 * before returning anything, the other first writes what was formed. The sample copy closes its
 * sink, so the header has to be written before it.
 */
#include "convert/snd_format.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"
#include "ending/stop_check.h"

namespace sndconv {

namespace {

// Takes the low byte first: 22050 is 0x5622, so width 2 gives 0x22, 0x56. Width must stay within
// 4, the bytes of the value.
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
  // The size difference is unsigned and would wrap for a longer name. Such a name is not cut, so
  // callers must keep to 10 bytes or later fields leave their offsets.
  if (embed_name.size() < SndHeader::kNameSize) {
    bytes.append(SndHeader::kNameSize - embed_name.size(), '\0');
  }
  const std::optional<std::int16_t> rate_field = fit_int16(rate);
  if (!rate_field) {
    header.overflow = ErrorCode::Overflow;
    return header;
  }
  bytes.append(little_endian(static_cast<std::uint16_t>(*rate_field), 2));
  bytes.append(SndHeader::kAfterRate);
  bytes.append(SndHeader::kZerosAfterMarker, '\0');
  // The + 1 is formed in double, so a length of 2^24 is not rounded back by a float.
  const std::optional<std::int32_t> length_field =
      fit_int32(length_value + 1.0);
  if (!length_field) {
    header.overflow = ErrorCode::Overflow;
    return header;
  }
  bytes.append(little_endian(static_cast<std::uint32_t>(*length_field), 4));
  bytes.append(SndHeader::kZerosAfterLength, '\0');
  return header;
}

std::string snd_header_bytes(std::string_view embed_name, double rate, double length_value) {
  FormedSndHeader header = form_snd_header(embed_name, rate, length_value);
  if (header.overflow) raise_failure(*header.overflow);
  // A member is not moved implicitly on return, so without the move the string would be copied.
  return std::move(header.bytes);
}

void write_snd_header(ByteSink& output, std::string_view embed_name, float rate,
                      float length_value) {
  const FormedSndHeader header = form_snd_header(embed_name, rate, length_value);
  output.write(header.bytes);
  if (header.overflow) raise_failure(*header.overflow);
}

void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop) {
  // A count of 2500 gives 2 whole blocks and a remainder of 452.
  const auto block_count = static_cast<float>(integer_part(static_cast<double>(count) / kSampleBlockSize));
  const auto remainder =
      static_cast<float>(static_cast<double>(count) - static_cast<double>(block_count) * kSampleBlockSize);
  std::array<char, kSampleBlockSize> buffer;
  const auto copy = [&](std::size_t bytes) {
    const std::size_t got = input.read(std::span(buffer).first(bytes));
    // Writes only the bytes the read returned, so a short read never sends stale buffer contents.
    output.write(std::string_view(buffer.data(), got));
  };
  for (float block = 1; block <= block_count; block = static_cast<float>(block + 1.0)) {
    stop.end_if_stopped();
    copy(buffer.size());
  }
  if (remainder != 0) {
    copy(static_cast<std::size_t>(std::nearbyint(static_cast<double>(remainder))));
  }
  input.close();
  output.close();
  stop.end_if_stopped();
}

std::optional<SndFields> parse_snd_header(std::string_view bytes) {
  constexpr std::size_t kMarkerOffset = SndHeader::kRateOffset + 2;
  // Comes first so that the fixed offsets below lie inside the bytes; anything beyond 44 is
  // ignored.
  if (bytes.size() < SndHeader::kSize) return std::nullopt;
  if (bytes.substr(0, SndHeader::kLeadIn.size()) != SndHeader::kLeadIn ||
      bytes.substr(kMarkerOffset, SndHeader::kAfterRate.size()) != SndHeader::kAfterRate) {
    return std::nullopt;
  }
  SndFields fields;
  const std::string_view name = bytes.substr(SndHeader::kNameOffset, SndHeader::kNameSize);
  // A name filling all 10 bytes has no 0, and find's npos then keeps the whole field.
  fields.name = std::string(name.substr(0, name.find('\0')));
  fields.rate = static_cast<int>(int16_from_bytes(bytes, SndHeader::kRateOffset));
  // Still holds the + 1 added when the header was formed.
  fields.length_field =
      static_cast<std::int32_t>(unsigned_from_bytes(bytes, SndHeader::kLengthOffset, 4));
  return fields;
}

}  // namespace sndconv
