/*
 * Turns doubles into range-checked integers and file bytes into numbers. Both integer widths share
 * one rounding and range test, whose misfit either raises a failure or comes back as nothing, and
 * the field readers share one bounds-checked byte assembler.
 */
#include "convert/float_fields.h"

#include <cmath>
#include <optional>

#include "failure/failure.h"

namespace sndconv {

namespace {

std::optional<double> fitted(double value, double low, double high) {
  const double rounded = std::nearbyint(value);  // the default mode: nearest, ties to even
  // Negated so that NaN, which fails both comparisons, is refused before a caller casts it. The
  // range is tested after rounding: 32767.5 becomes 32768 and is refused, -32768.5 becomes -32768
  // and fits.
  if (!(rounded >= low && rounded <= high)) return std::nullopt;
  return rounded;
}

double rounded_in_range(double value, double low, double high) {
  const std::optional<double> rounded = fitted(value, low, high);
  if (!rounded) raise_failure(FailureKind::FieldOverflow);
  return *rounded;
}

std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t width) {
  // The offset is tested first because the unsigned subtraction would wrap past the end.
  if (offset > bytes.size() || bytes.size() - offset < width) {
    raise_failure(FailureKind::FieldCutShort);
  }
  std::uint32_t value = 0;
  // From the last byte down: 34 12 gives 0x12, then 0x1234. Without the unsigned cast, bytes from
  // 0x80 up could sign-extend.
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

}  // namespace

std::int16_t to_int16(double value) {
  return static_cast<std::int16_t>(rounded_in_range(value, -32768.0, 32767.0));
}

std::int32_t to_int32(double value) {
  return static_cast<std::int32_t>(rounded_in_range(value, -2147483648.0, 2147483647.0));
}

std::optional<std::int16_t> fit_int16(double value) {
  const std::optional<double> rounded = fitted(value, -32768.0, 32767.0);
  if (!rounded) return std::nullopt;
  return static_cast<std::int16_t>(*rounded);
}

std::optional<std::int32_t> fit_int32(double value) {
  const std::optional<double> rounded = fitted(value, -2147483648.0, 2147483647.0);
  if (!rounded) return std::nullopt;
  return static_cast<std::int32_t>(*rounded);
}

double integer_part(double value) { return std::floor(value); }

std::uint32_t unsigned_from_bytes(std::string_view bytes, std::size_t offset, std::size_t width) {
  return little_endian(bytes, offset, width);
}

float int16_from_bytes(std::string_view bytes, std::size_t offset) {
  // Narrowing restores the sign: FF FF is read as 65535 and becomes -1.
  return static_cast<float>(static_cast<std::int16_t>(little_endian(bytes, offset, 2)));
}

float int32_from_bytes(std::string_view bytes, std::size_t offset) {
  return static_cast<float>(static_cast<std::int32_t>(little_endian(bytes, offset, 4)));
}

std::size_t find_position(std::string_view haystack, std::string_view needle) {
  const std::size_t found = haystack.find(needle);
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace sndconv
