#pragma once
// The PC character set (code page 437): the glyph of every byte code, as UTF-8.

#include <optional>
#include <string_view>

namespace sndconv::platform {

// The glyph of `code` as UTF-8. The codes 0 and 32 both show as a blank; the control codes
// 1..31 and 127 have glyphs of their own (1 is a smiling face, 127 a house).
std::string_view cp437_to_utf8(unsigned char code);

// The code whose glyph is the Unicode character `code_point`, for the characters outside
// ASCII; none for a character the set does not have.
std::optional<unsigned char> cp437_from_code_point(char32_t code_point);

}  // namespace sndconv::platform
