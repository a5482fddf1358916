#pragma once
// The dialogue's two ways of making the .snd file, with what each shows: the RIFF WAVE
// report, or the menu of rates for any other input.

#include <string>

namespace sndconv {

class Console;
class FileChannels;
struct Job;

// The input is RIFF WAVE: its numbers are reported, then the .snd file is made. Gives the
// note for after the dialogue when the samples copied are not ones the player plays (see
// copy_note.h), else nothing.
std::string convert_riff_wave(Console& console, FileChannels& channels, const Job& job);

// Any other input: a rate is picked from the menu, then the .snd file is made.
void convert_raw_samples(Console& console, FileChannels& channels, const Job& job);

}  // namespace sndconv
