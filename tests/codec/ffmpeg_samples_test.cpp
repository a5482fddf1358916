// A decoded frame's samples as the mix-down takes them: every sample format FFmpeg's decoders
// give, packed and planar, interleaved after what `out` held, and a frame of another channel
// count fitted by its mean.

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/ffmpeg_samples.h"

namespace sndconv::codec {
namespace {

// av_frame_free wants the address of a pointer so that it can null it. The one it nulls here is
// the by-value parameter, which is enough because unique_ptr looks after its own copy.
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

// Values that every format holds exactly: channel 0, then channel 1, three samples each.
constexpr double kValues[2][3] = {{-0.5, 0.25, 0.75}, {0.5, -0.75, 0.0}};

// The argument's type sets how many bytes are written, hence the casts at the calls. memcpy puts
// them at a byte address without any demand on its alignment.
template <typename Sample>
void store(std::uint8_t* at, Sample value) {
  std::memcpy(at, &value, sizeof value);
}

// Expects the packed twin of a planar format: a planar one would fall to the default case and be
// written as an eight-byte double.
void store_value(AVSampleFormat packed, std::uint8_t* at, double value) {
  switch (packed) {
    case AV_SAMPLE_FMT_U8:
      // Unsigned samples have their middle at 128, so -0.5 becomes 64 and 0.75 becomes 224.
      store(at, static_cast<std::uint8_t>(128 + value * 128));
      break;
    case AV_SAMPLE_FMT_S16:
      store(at, static_cast<std::int16_t>(value * 32768));
      break;
    case AV_SAMPLE_FMT_S32:
      store(at, static_cast<std::int32_t>(value * 2147483648.0));
      break;
    case AV_SAMPLE_FMT_S64:
      // The factor is 2 to the 63rd, so a value of 1.0 would not fit; the largest used is 0.75.
      store(at, static_cast<std::int64_t>(value * 9223372036854775808.0));
      break;
    case AV_SAMPLE_FMT_FLT:
      store(at, static_cast<float>(value));
      break;
    default:
      store(at, value);
      break;
  }
}

Frame stereo_frame(AVSampleFormat format) {
  Frame frame(av_frame_alloc());
  frame->format = format;
  frame->nb_samples = 3;
  frame->sample_rate = 8000;
  av_channel_layout_default(&frame->ch_layout, 2);
  // The buffers are sized from the format, sample count and channel layout, so those have to be
  // set before this call.
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  const int width = av_get_bytes_per_sample(format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 3; ++i) {
      // Planar frames keep a plane for each channel, packed ones put both in plane 0. Sample 2 of
      // channel 1 lies 2 widths into plane 1, or (2 * 2 + 1) = 5 widths into plane 0.
      std::uint8_t* at = planar ? frame->extended_data[c] + i * width
                                : frame->extended_data[0] + (i * 2 + c) * width;
      store_value(packed, at, kValues[c][i]);
    }
  }
  return frame;
}

TEST(FfmpegSamples, EveryFormatPackedAndPlanarInterleavedAfterWhatWasThere) {
  const AVSampleFormat formats[] = {AV_SAMPLE_FMT_U8,   AV_SAMPLE_FMT_S16,  AV_SAMPLE_FMT_S32,
                                    AV_SAMPLE_FMT_S64,  AV_SAMPLE_FMT_FLT,  AV_SAMPLE_FMT_DBL,
                                    AV_SAMPLE_FMT_U8P,  AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S32P,
                                    AV_SAMPLE_FMT_S64P, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_DBLP};
  for (const AVSampleFormat format : formats) {
    SCOPED_TRACE(av_get_sample_fmt_name(format));
    const Frame frame = stereo_frame(format);
    std::vector<float> out{9.0F};
    ASSERT_TRUE(append_frame(*frame, 2, out));
    // After the 9 come pairs, channel 0 before channel 1: -0.5 with 0.5, then 0.25 with -0.75,
    // then 0.75 with 0.
    const std::vector<float> expected{9.0F, -0.5F, 0.5F, 0.25F, -0.75F, 0.75F, 0.0F};
    EXPECT_EQ(out, expected);
  }
}

TEST(FfmpegSamples, AnotherChannelCountGetsTheFramesMean) {
  for (const AVSampleFormat format : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP}) {
    SCOPED_TRACE(av_get_sample_fmt_name(format));
    const Frame frame = stereo_frame(format);
    std::vector<float> mono;
    ASSERT_TRUE(append_frame(*frame, 1, mono));
    // The means of the pairs: (-0.5 + 0.5) / 2 = 0, (0.25 - 0.75) / 2 = -0.25 and (0.75 + 0) / 2 =
    // 0.375.
    EXPECT_EQ(mono, (std::vector<float>{0.0F, -0.25F, 0.375F}));
    std::vector<float> three;
    ASSERT_TRUE(append_frame(*frame, 3, three));
    // Asking for more channels than the frame has repeats the mean in each; neither original
    // channel is kept.
    EXPECT_EQ(three, (std::vector<float>{0.0F, 0.0F, 0.0F, -0.25F, -0.25F, -0.25F, 0.375F, 0.375F,
                                         0.375F}));
  }
}

TEST(FfmpegSamples, AFormatItDoesNotKnowIsRefusedAndAddsNothing) {
  // Only the format is changed, after the buffers were filled, so the refusal comes from the
  // format and not from a lack of data.
  Frame frame = stereo_frame(AV_SAMPLE_FMT_S16);
  frame->format = AV_SAMPLE_FMT_NONE;
  std::vector<float> out{1.0F};
  EXPECT_FALSE(append_frame(*frame, 2, out));
  EXPECT_EQ(out, std::vector<float>{1.0F});
}

}  // namespace
}  // namespace sndconv::codec
