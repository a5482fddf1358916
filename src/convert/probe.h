#pragma once

namespace sndconv {

class ByteSource;

// 1 when the input, read from its start, begins a RIFF file of form WAVE ("RIFF" at bytes 0-3,
// "WAVE" at 8-11, case-sensitive), else 0.
int probe_riff_wave(ByteSource& input);

}  // namespace sndconv
