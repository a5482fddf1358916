#include "convert/length_claim.h"

#include <algorithm>
#include <cmath>

#include "codec/sound_reader.h"
#include "convert/sound_conversion.h"

namespace sndconv {

namespace {

// Output samples to a byte of input that ordinary codings do not reach: 8-bit PCM makes 22
// at most (1 kHz taken to 22 kHz), speech at 4.75 kbit/s under 40. Long silence, a rate of a
// few Hz, or a file made to look like either, comes far past it. (Coming past it costs no
// more than a count of the frames.)
constexpr double kDenseOutputPerByte = 64;

}  // namespace

std::int64_t claimed_frames(const codec::SoundInfo& info) {
  return std::max<std::int64_t>({info.frames, info.declared_frames, 0});
}

double output_of(std::int64_t frames, int input_rate, int output_rate) {
  return std::round(static_cast<double>(frames) * output_rate / input_rate);
}

bool makes_too_long(std::int64_t frames, int input_rate, int output_rate) {
  return output_of(frames, input_rate, output_rate) > static_cast<double>(kMostSampleBytes);
}

bool denser_than_sound(double output, std::uint64_t bytes_read) {
  return output > kDenseOutputPerByte * static_cast<double>(std::max<std::uint64_t>(bytes_read, 1));
}

}  // namespace sndconv
