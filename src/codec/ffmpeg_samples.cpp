/*
 * Turns one decoded frame, planar or interleaved, into floats at the end of the caller's vector.
 * append_frame checks the frame, then converts it a channel at a time through take_channel, which
 * picks the scaling for the sample type and leaves the loop to take. Where the channel counts
 * agree the floats land directly in the output; otherwise they pass through a scratch buffer and
 * are averaged. Nothing is kept between calls.
 */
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
  // Copied rather than cast, since `at` need not be aligned for Sample and a cast would break the
  // aliasing rules.
  std::memcpy(&value, at, sizeof value);
  return value;
}

// `count` samples, `stride` bytes apart from `at`, as floats `step` apart from `to`.
template <typename Sample, typename ToFloat>
void take(const std::uint8_t* at, std::ptrdiff_t stride, int count, float* to, std::size_t step,
          ToFloat to_float) {
  for (int i = 0; i < count; ++i) {
    // The source moves in bytes, the target in floats: with a step of 2, samples go to to[0],
    // to[2], to[4].
    to[static_cast<std::size_t>(i) * step] = to_float(load<Sample>(at + i * stride));
  }
}

// One channel of samples in `format` (packed) as floats at full scale ±1.
void take_channel(AVSampleFormat format, const std::uint8_t* at, std::ptrdiff_t stride, int count,
                  float* to, std::size_t step) {
  switch (format) {
    case AV_SAMPLE_FMT_U8:
      take<std::uint8_t>(at, stride, count, to, step, [](std::uint8_t value) {
        // Unsigned bytes rest at 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return (static_cast<float>(value) - 128.0F) / 128.0F;
      });
      return;
    case AV_SAMPLE_FMT_S16:
      take<std::int16_t>(at, stride, count, to, step,
                         [](std::int16_t value) { return static_cast<float>(value) / 32768.0F; });
      return;
    case AV_SAMPLE_FMT_S32:
      take<std::int32_t>(at, stride, count, to, step, [](std::int32_t value) {
        // Divided as a double, which holds all 32 bits, so the only rounding is the last, to
        // float; 2147483647 becomes exactly 1.0.
        return static_cast<float>(static_cast<double>(value) / 2147483648.0);
      });
      return;
    case AV_SAMPLE_FMT_S64:
      take<std::int64_t>(at, stride, count, to, step, [](std::int64_t value) {
        return static_cast<float>(static_cast<double>(value) / 9223372036854775808.0);
      });
      return;
    case AV_SAMPLE_FMT_FLT:
      // Not clamped: values beyond ±1 stay as they are.
      take<float>(at, stride, count, to, step, [](float value) { return value; });
      return;
    default:  // AV_SAMPLE_FMT_DBL, the only other one `known` lets by
      take<double>(at, stride, count, to, step,
                   [](double value) { return static_cast<float>(value); });
      return;
  }
}

}  // namespace

bool holds_integers(int format) {
  switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(format))) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S64:
      return true;
    default:
      return false;
  }
}

namespace {

bool known(AVSampleFormat format) {
  switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A channel at a time, with the format's switch outside the loop over samples: a frame is
// converted with one resize of `out` and no per-sample branch on its format.
bool append_frame(const AVFrame& frame, int channels, std::vector<float>& out) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const int given = frame.ch_layout.nb_channels;
  const int width = av_get_bytes_per_sample(format);
  // This check and the next come before any resize, so a refused frame leaves `out` untouched.
  // Zero samples pass, and append nothing.
  if (given < 1 || width <= 0 || frame.nb_samples < 0) return false;
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  if (!known(packed)) return false;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int count = frame.nb_samples;
  const auto step = static_cast<std::size_t>(given);
  // For 16-bit stereo, 2 bytes when planar and 4 when interleaved.
  const std::ptrdiff_t stride = planar ? width : static_cast<std::ptrdiff_t>(given) * width;
  // Interleaved with the frame's own channels: straight into `out` where that is its count.
  std::vector<float> mixed;
  const std::size_t start = out.size();
  if (given == channels) {
    out.resize(start + static_cast<std::size_t>(count) * step);
  } else {
    mixed.resize(static_cast<std::size_t>(count) * step);
  }
  // Taken only after the resize, which may move the storage.
  float* const to = given == channels ? out.data() + start : mixed.data();
  for (int c = 0; c < given; ++c) {
    // extended_data reaches every plane, even when there are more channels than the frame's fixed
    // data array holds.
    const std::uint8_t* at = planar
                                 ? frame.extended_data[c]
                                 : frame.extended_data[0] + static_cast<std::ptrdiff_t>(c) * width;
    take_channel(packed, at, stride, count, to + c, step);
  }
  if (given == channels) return true;
  out.reserve(start + static_cast<std::size_t>(count) * static_cast<std::size_t>(channels));
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    for (int c = 0; c < given; ++c)
      sum += mixed[static_cast<std::size_t>(i) * step + static_cast<std::size_t>(c)];
    // Channels of 0.5 and 0.25 give 0.375 in each output channel.
    out.insert(out.end(), static_cast<std::size_t>(channels), sum / static_cast<float>(given));
  }
  return true;
}

}  // namespace sndconv::codec
