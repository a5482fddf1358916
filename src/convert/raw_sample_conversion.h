#pragma once
// The .snd file of any input that is not RIFF WAVE: its samples copied unchanged.

#include <string_view>

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

// The header, then the whole input, at `rate`. `input` is at its start; both are closed at the
// end.
void write_raw_snd(ByteSource& input, ByteSink& output, std::string_view embed_name, float rate,
                   StopCheck& stop);

}  // namespace sndconv
