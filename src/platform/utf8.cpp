/*
 * Decodes one character: the lead byte sets the length and the top bits, and each continuation
 * byte adds six more.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace sndconv::platform {

Utf8Character decode_utf8(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {Utf8Character::Kind::Whole, lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07U;
  } else {
    return {Utf8Character::Kind::Invalid, 0, 1};  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Utf8Character::Kind::CutShort, 0, bytes.size()};
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    // The byte that breaks the sequence is left out of `length`, so a caller skipping that far
    // meets it next as a possible lead.
    if ((next & 0xC0U) != 0x80U) return {Utf8Character::Kind::Invalid, 0, i};
    // 0xE2 0x98 0xBA grows from 0x2 to 0x98 to 0x263A.
    code_point = (code_point << 6) | (next & 0x3FU);
  }
  return {Utf8Character::Kind::Whole, code_point, length};
}

}  // namespace sndconv::platform
