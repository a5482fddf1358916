#pragma once
// --info's lines for a DeskMate sound file.

#include <string>
#include <string_view>
#include <vector>

#include "cli/glyphs.h"
#include "convert/snd_contents.h"

namespace sndconv::cli {

// A file as this program writes it: one line of its name field, rate, sample bytes and
// duration (its length field too where that says other than the bytes, and pitch and range
// where set). Any other: a line of the form and the header's fields, then a line for each
// note or sample: its pitch and range where set, its length in bytes and seconds. Each line
// begins with the file's name; `glyphs` says how dashes and the name's PC glyphs are shown.
std::vector<std::string> describe_snd(std::string_view path, const SndContents& contents,
                                      Glyphs glyphs);

// "music" for the music compression.
std::string_view compression_word(SndCompression compression);

// A pitch code as a note: 1 is "A1", 4 "C2"; a code out of the notes' range as "code 0x45".
std::string pitch_name(int code);

}  // namespace sndconv::cli
