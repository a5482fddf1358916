#include "codec/ffmpeg_samples.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <cstring>

namespace sndconv::codec {

namespace {

template <typename Sample>
Sample load(const std::uint8_t* at) {
  Sample value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// One sample as a float at full scale ±1, or false for a format not known.
bool sample_at(AVSampleFormat format, const std::uint8_t* at, float& value) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      value = (static_cast<float>(*at) - 128.0F) / 128.0F;
      return true;
    case AV_SAMPLE_FMT_S16:
      value = static_cast<float>(load<std::int16_t>(at)) / 32768.0F;
      return true;
    case AV_SAMPLE_FMT_S32:
      value = static_cast<float>(static_cast<double>(load<std::int32_t>(at)) / 2147483648.0);
      return true;
    case AV_SAMPLE_FMT_S64:
      value =
          static_cast<float>(static_cast<double>(load<std::int64_t>(at)) / 9223372036854775808.0);
      return true;
    case AV_SAMPLE_FMT_FLT:
      value = load<float>(at);
      return true;
    case AV_SAMPLE_FMT_DBL:
      value = static_cast<float>(load<double>(at));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool append_frame(const AVFrame& frame, int channels, std::vector<float>& out) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const int given = frame.ch_layout.nb_channels;
  const int width = av_get_bytes_per_sample(format);
  if (given < 1 || width <= 0 || frame.nb_samples < 0) return false;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  std::vector<float> one(static_cast<std::size_t>(given));
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int c = 0; c < given; ++c) {
      const std::uint8_t* at =
          planar ? frame.extended_data[c] + static_cast<std::ptrdiff_t>(i) * width
                 : frame.extended_data[0] + (static_cast<std::ptrdiff_t>(i) * given + c) * width;
      if (!sample_at(format, at, one[static_cast<std::size_t>(c)])) return false;
    }
    if (given == channels) {
      out.insert(out.end(), one.begin(), one.end());
      continue;
    }
    float sum = 0;
    for (const float value : one) sum += value;
    out.insert(out.end(), static_cast<std::size_t>(channels), sum / static_cast<float>(given));
  }
  return true;
}

}  // namespace sndconv::codec
