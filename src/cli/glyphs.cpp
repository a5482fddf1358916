#include "cli/glyphs.h"

#include "platform/character_set.h"
#include "platform/cp437.h"

namespace sndconv::cli {

Glyphs glyphs_of_locale() {
  return platform::locale_shows_utf8() ? Glyphs::Unicode : Glyphs::Ascii;
}

std::string_view dash(Glyphs glyphs) { return glyphs == Glyphs::Unicode ? "\u2013" : "-"; }

std::string_view minus(Glyphs glyphs) { return glyphs == Glyphs::Unicode ? "\u2212" : "-"; }

std::string pc_glyphs(std::string_view codes, Glyphs glyphs) {
  std::string shown;
  for (const char code : codes) {
    const std::string_view glyph = platform::cp437_to_utf8(static_cast<unsigned char>(code));
    // A glyph of several UTF-8 bytes, such as the two of "é", becomes a single "?", so the ASCII
    // text keeps one character for each such code.
    const bool ascii = glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80;
    shown += glyphs == Glyphs::Unicode || ascii ? glyph : "?";
  }
  return shown;
}

}  // namespace sndconv::cli
