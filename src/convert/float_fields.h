#pragma once
// The program's numbers: values are held as 32-bit floats, arithmetic is done in double, and
// conversions to 16- or 32-bit integers round to nearest with ties to even, failing with
// FieldOverflow when the result does not fit. The fields of the files are read here too: integers
// stored little-endian, taken as floats.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sndconv {

// Rounds to nearest, ties to even; FieldOverflow outside -32768..32767.
std::int16_t to_int16(double value);
// Rounds to nearest, ties to even; FieldOverflow outside -2147483648..2147483647.
std::int32_t to_int32(double value);

// The same roundings without the failure: nothing when the result does not fit.
std::optional<std::int16_t> fit_int16(double value);
std::optional<std::int32_t> fit_int32(double value);

// The integer part of a number rounds toward minus infinity.
double integer_part(double value);

// A little-endian two's-complement integer taken from `bytes` at `offset`, as a float (exact
// for 16 bits; rounded to nearest for 32). Fewer bytes than its width there: FieldCutShort.
float int16_from_bytes(std::string_view bytes, std::size_t offset);
float int32_from_bytes(std::string_view bytes, std::size_t offset);

// The same field's exact bits, `width` bytes (1 to 4), for readers that want whole integers.
std::uint32_t unsigned_from_bytes(std::string_view bytes, std::size_t offset, std::size_t width);

// 1-based position of the first occurrence of `needle` in `haystack`, or 0.
std::size_t find_position(std::string_view haystack, std::string_view needle);

}  // namespace sndconv
