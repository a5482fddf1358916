#pragma once

#include <string_view>

namespace sndconv {

class FileChannels;

// 1 when the input begins a RIFF file of form WAVE ("RIFF" at bytes 0-3, "WAVE" at 8-11,
// case-sensitive), else 0. Opens and closes the input channel itself.
int probe_riff_wave(FileChannels& channels, std::string_view name);

}  // namespace sndconv
