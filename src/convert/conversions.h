#pragma once
// The two ways of making the .snd file.

#include <string>
#include <string_view>

namespace sndconv {

class Console;
class FileChannels;

// RIFF WAVE input: its rate and channel count come from fixed places in its header, which
// is dropped up to the end of the first "data" tag.
void convert_riff_wave(Console& console, FileChannels& channels, std::string_view input_name,
                       std::string_view snd_name, std::string_view embed_name);

// Any other input: taken whole as samples at a rate picked from a menu.
void convert_raw_samples(Console& console, FileChannels& channels, std::string_view input_name,
                         std::string_view snd_name, std::string_view embed_name);

// The RIFF WAVE path's numbers, read from the input's first bytes (the input channel is
// opened and closed again).
struct RiffWaveFacts {
  std::string header;         // the first 100 bytes, fewer for a shorter file
  float riff_size = 0;        // the RIFF chunk's size field: also the .snd's length value
  float channel_count = 0;
  float header_rate = 0;      // the rate field, down to whole thousands
  float snd_rate = 0;         // doubled for more than one channel, at most 22000
};
RiffWaveFacts read_riff_wave_facts(FileChannels& channels, std::string_view input_name);

// The RIFF WAVE path's .snd file: the header, then the input from its first "data" tag's
// length bytes on.
void write_riff_wave_snd(FileChannels& channels, std::string_view input_name,
                         std::string_view snd_name, std::string_view embed_name,
                         const RiffWaveFacts& facts);

// The rate of a menu answer (1, 2, 3: 5500, 11000, 22000).
float rate_of_choice(float choice);

// The raw path's .snd file: the header, then the whole input.
void write_raw_snd(FileChannels& channels, std::string_view input_name,
                   std::string_view snd_name, std::string_view embed_name, float rate);

}  // namespace sndconv
