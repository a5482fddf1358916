#pragma once
// The two ways of making the .snd file.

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

}  // namespace sndconv
