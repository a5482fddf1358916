/*
 * Marks one channel from order and count alone, for decoders whose file names none.
 */
#include "codec/channel_layouts.h"

#include <cstddef>

namespace sndconv::codec {

std::vector<bool> fixed_order_low_frequency(ChannelOrder order, int channels) {
  if (channels != 6 && channels != 8) return {};
  std::vector<bool> low_frequency(static_cast<std::size_t>(channels), false);
  // Wave gives index 3 for both counts; Vorbis with 8 channels gives 7.
  low_frequency[order == ChannelOrder::Wave ? 3 : static_cast<std::size_t>(channels) - 1] = true;
  return low_frequency;
}

}  // namespace sndconv::codec
