#pragma once
// The dialogue's RIFF path copies a file's samples as they are; when they are not the 8-bit
// samples the player plays, one line says so after the dialogue has ended, on standard error,
// and names the command that converts them. Nothing on the screen changes for it.

#include <string>
#include <string_view>

#include "convert/wave_sample_form.h"

namespace sndconv {

// The line, ending in a newline, for the input named `typed` (as it was answered) holding
// samples of `form`; empty when the player plays them as they are.
std::string copy_note(std::string_view typed, const WaveSampleForm& form);

}  // namespace sndconv
