#pragma once
// Where each channel of a file sounds, as far as the mix-down needs it, and the channel order
// a format fixes for itself, where a file carries no map of its own.

#include <vector>

namespace sndconv::codec {

// The place of a channel in the room, by its weight in the mix-down.
enum class ChannelPlace {
  Front,         // left or right at the front, or any channel not otherwise placed
  Centre,        // the front centre
  Surround,      // at the sides or behind
  LowFrequency,  // the low-frequency effects channel
};

// FLAC's order is WAV's (5.1: left, right, centre, LFE, rear left, rear right); Vorbis's and
// Opus's put the centre between left and right and the LFE last (5.1: left, centre, right,
// rear left, rear right, LFE).
enum class ChannelOrder { Wave, Vorbis };

// The places of 3 to 8 channels in that order; empty for any other count, which gives no
// channel a place.
std::vector<ChannelPlace> fixed_order_places(ChannelOrder order, int channels);

}  // namespace sndconv::codec
