#pragma once
// The characters beyond ASCII in the command line's texts, and what stands for them where
// the user's locale does not show UTF-8.

#include <string>
#include <string_view>

namespace sndconv::cli {

enum class Glyphs { Unicode, Ascii };

// The locale's, asked once before any file is begun.
Glyphs glyphs_of_locale();

std::string_view dash(Glyphs glyphs);   // a range's: "–", "-"
std::string_view minus(Glyphs glyphs);  // a negative number's: "−", "-"
// PC character set codes as the PC shows them; in ASCII, "?" for a glyph beyond it.
std::string pc_glyphs(std::string_view codes, Glyphs glyphs);

}  // namespace sndconv::cli
