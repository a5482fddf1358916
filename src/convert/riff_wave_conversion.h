#pragma once
// The .snd file of a RIFF WAVE input whose samples are copied unchanged: the copy's numbers
// come from fixed places of the input's first bytes.

#include <string>
#include <string_view>

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

// The RIFF WAVE path's numbers, read from the input's first bytes.
struct RiffWaveFacts {
  std::string header;   // the first 100 bytes, fewer for a shorter file
  float riff_size = 0;  // the RIFF chunk's size field: also the .snd's length value
  float channel_count = 0;
  float header_rate = 0;  // the rate field, down to whole thousands
  float snd_rate = 0;     // doubled for more than one channel, at most 22000
};
// Reads the first 100 bytes from the input's position (its start).
RiffWaveFacts read_riff_wave_facts(ByteSource& input);

// RIFF WAVE input: its rate and channel count come from fixed places in its header, which is
// dropped up to the end of the first "data" tag. `input` is at its start; both are closed at
// the end.
void write_riff_wave_snd(ByteSource& input, ByteSink& output, std::string_view embed_name,
                         const RiffWaveFacts& facts, StopCheck& stop);

}  // namespace sndconv
