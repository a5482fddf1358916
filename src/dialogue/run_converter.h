#pragma once

#include <string>

namespace sndconv {

class Console;
class FileChannels;

// The whole run, from the first screen to the end; returns the exit status. Every failure
// ends in the error reporter; the channels are closed on every way out. `note` is set to a
// line for standard error once the terminal is given back (empty for none): the RIFF path
// copied samples that the player does not play.
int run_converter(Console& console, FileChannels& channels, std::string& note);

}  // namespace sndconv
