/*
 * Holds the fixed texts of the main flow: arrays printed one line per entry, where an empty entry
 * gives a blank line, and three prompts handed to the questions. The views refer to string
 * literals, so they stay valid for the whole run.
 */
#pragma once
// The texts of the main flow's screens.

#include <array>
#include <string_view>

namespace sndconv::screens {

// Shown above the first screen and again above the instructions each time the names are asked for.
inline constexpr std::array<std::string_view, 2> kBanner{
    "Sorvo .wav  to .snd Converter with RIFF WAVEfmt Header Killer",
    "*************************************************************",
};

// The count must follow the lines: one too small does not compile, one too large adds empty views
// that print as blank lines.
inline constexpr std::array<std::string_view, 11> kFirstScreen{
    "-I cannot be held responsible for any damages this program",
    " may occur on your computer.",
    "-If any problems should arise, please notify me by my inter-",
    " net address sorvo@example.org",
    "-The source code comes with this program: its README file tells where",
    " to find it and how to build it.",
    "-Have fun!!!",
    "-Thankyou goes out to Quostmar for Deskmate .snd file",
    " format. Thanks, dude!!!",
    "",
    "PRESS ANY KEY TO CONTINUE",
};

inline constexpr std::array<std::string_view, 11> kInstructionScreen{
    "-All non wave files will simply get a modified Deskmate Header",
    "-All RIFF WAVE files will have their headers truncated, to",
    " reduce initial sample noise.",
    "-Any errors that may occur during the execution of this program",
    " that are beyond the scope of this program cannot be reported",
    " upon.",
    "-If a RIFF WAVE file is detected, sampling rate is automatically",
    " selected from the RIFF WAVE header. Also, when stereo is detected",
    " detected sampling rate is doubled since sound.pdm only supports",
    " mono.",
    "",
};

inline constexpr std::string_view kInputPrompt = "Please enter the name of the input file:";
inline constexpr std::string_view kSndPrompt =
    "Please enter the name of the .snd file(include extension):";
// The 10 here is plain text, while the cut uses SndHeader::kNameSize, so the two have to be
// changed together.
inline constexpr std::string_view kEmbedPrompt =
    "Please enter the name to embed in the .snd file (10 characters):";

// Printed only after a conversion has returned; a failure or a stop skips it.
inline constexpr std::array<std::string_view, 6> kFarewell{
    "If you need to ask questions about this program or if you happen",
    "to be interested in turbocharged cars, mail me at:",
    "",
    "",
    "",
    "Sorvo (sorvo@example.org)",
};

}  // namespace sndconv::screens
