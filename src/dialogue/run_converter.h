#pragma once

namespace sndconv {

class Console;
class FileChannels;

// The whole run, from the first screen to the end; returns the exit status. Every failure
// ends in the error reporter; the channels are closed on every way out.
int run_converter(Console& console, FileChannels& channels);

}  // namespace sndconv
