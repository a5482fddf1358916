/*
 * Looks up channel places in two tables, one for each channel order, with a row for each count
 * from 3 to 8.
 */
#include "codec/channel_layouts.h"

#include <cstddef>

namespace sndconv::codec {

namespace {

constexpr ChannelPlace F = ChannelPlace::Front;
constexpr ChannelPlace C = ChannelPlace::Centre;
constexpr ChannelPlace S = ChannelPlace::Surround;
// Low frequency, not left: left and right are both F.
constexpr ChannelPlace L = ChannelPlace::LowFrequency;

}  // namespace

std::vector<ChannelPlace> fixed_order_places(ChannelOrder order, int channels) {
  // Each order's layouts of 3 to 8 channels.
  static const std::vector<ChannelPlace> kWave[] = {
      {F, F, C},       {F, F, S, S},       {F, F, C, S, S},
      {F, F, C, L, S, S}, {F, F, C, L, S, S, S}, {F, F, C, L, S, S, S, S}};
  static const std::vector<ChannelPlace> kVorbis[] = {
      {F, C, F},       {F, F, S, S},       {F, C, F, S, S},
      {F, C, F, S, S, L}, {F, C, F, S, S, S, L}, {F, C, F, S, S, S, S, L}};
  // Must come before the subtraction: 2 channels would give -1, a huge index once unsigned. 6
  // channels take row 3.
  if (channels < 3 || channels > 8) return {};
  const auto index = static_cast<std::size_t>(channels - 3);
  return order == ChannelOrder::Wave ? kWave[index] : kVorbis[index];
}

}  // namespace sndconv::codec
