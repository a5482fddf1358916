#pragma once
// The channel order a format fixes for itself, where a file carries no map of its own.

#include <vector>

namespace sndconv::codec {

// FLAC's order is WAV's (5.1: left, right, centre, LFE, rear left, rear right); Vorbis's and
// Opus's put the LFE last (5.1: left, centre, right, rear left, rear right, LFE).
enum class ChannelOrder { Wave, Vorbis };

// Per channel, whether it is the low-frequency effects channel of a 5.1 or 7.1 file in that
// order; empty for any other count, which gives no channel that meaning.
std::vector<bool> fixed_order_low_frequency(ChannelOrder order, int channels);

}  // namespace sndconv::codec
