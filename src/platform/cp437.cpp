/*
 * Translates between code page 437 and Unicode through one table of UTF-8 glyphs indexed by the
 * byte code. The way back searches the same table, so the two directions cannot drift apart.
 */
#include "platform/cp437.h"

#include <array>
#include <cstdint>

#include "platform/utf8.h"

namespace sndconv::platform {

namespace {

// Sixteen codes a row. The byte 0 shows as a blank like 32; 255 is the no-break space.
constexpr std::array<std::string_view, 256> kGlyphs{
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 0x00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 0x10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 0x20
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 0x30
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 0x40
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 0x50
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 0x60
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 0x70
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 0x80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 0x90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // 0xA0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // 0xB0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // 0xC0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // 0xD0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // 0xE0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // 0xF0
};

}  // namespace

// Every unsigned char value is a valid index, as the table has 256 entries. The view points at a
// string literal and stays valid for the whole run.
std::string_view cp437_to_utf8(unsigned char code) { return kGlyphs[code]; }

std::optional<unsigned char> cp437_from_code_point(char32_t code_point) {
  // ASCII characters get no code here, although the table holds them; the caller has to handle
  // them itself.
  if (code_point < 0x80) return std::nullopt;
  // The search covers the low codes too, since 1 to 31 and 127 have glyphs outside ASCII: U+263A
  // gives 1 and U+00E9 gives 130. Code 0 is left out, being only a second blank.
  for (std::size_t code = 1; code < kGlyphs.size(); ++code) {
    if (decode_utf8(kGlyphs[code]).code_point == code_point) return static_cast<unsigned char>(code);
  }
  return std::nullopt;
}

}  // namespace sndconv::platform
