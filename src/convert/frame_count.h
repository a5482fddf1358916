#pragma once
// The frames an input really decodes to, counted by a reader of its own before the
// conversion makes output of them, for an input whose length cannot be believed.

#include <cstdint>

namespace sndconv {

class SeekableSource;
class StopCheck;

// Decodes `input` from its start and gives the frames it holds; the source is left at the
// position it had. Raises TooLong as soon as the frames counted make more output at
// `output_rate` than a .snd file holds, and the decoder's failures as the conversion's open
// does. A decoding error part way ends the count, as it ends the conversion.
std::int64_t count_frames(SeekableSource& input, int output_rate, StopCheck& stop);

}  // namespace sndconv
