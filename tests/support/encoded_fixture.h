/*
 * Raw float samples pass through an encoder and a muxer into a file, and a finished file can be
 * repacked or decoded to count its frames. Encoding opens the encoders and their streams first,
 * then writes the header, feeds frames, flushes each encoder and writes the trailer; that order
 * matters, since the header needs the encoders' parameters and may change the streams' time bases.
 * Sample conversion and packet writing are shared helpers, and FFmpeg failures passed to the
 * status check become exceptions naming the step.
 */
#pragma once
// Sound files of the formats FFmpeg writes (M4A, WebM, Ogg, WMA, MP3, FLAC, VOC, an MP4 with
// a picture too), made at test time with FFmpeg's own encoders and muxers from given samples.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace sndconv::test_support {

struct Encoding {
  const char* muxer;    // "ipod" (.m4a), "webm", "ogg", "asf", "mp3", "flac", "voc", "mp4"
  const char* encoder;  // "aac", "libopus", "libvorbis", "wmav2", "libmp3lame", "flac", ...
  // The samples are taken to be at this rate already; nothing resamples them.
  int rate = 44100;
  int channels = 1;
  bool with_picture = false;  // a small video stream before the sound
  // It uses the same encoder and settings as the first and lasts as long.
  bool silent_second = false;  // a second sound stream after the first, silent
  // The last frame as short as the samples left, where the encoder takes one (as encoders of
  // files from a WAV do), not filled with silence to a whole frame.
  bool short_last_frame = false;
  // An MP4 written without an edit list: the track holds the encoder's priming and padding.
  bool no_edit_list = false;
};

namespace encoded_detail {

// Only negative values are failures, so a call that answers with a count or an index can be
// checked too.
inline void check(int status, const char* what) {
  if (status < 0) throw std::runtime_error(std::string("FFmpeg fixture: ") + what);
}

inline void put_sample(AVFrame& frame, int index, int channel, int channels, float value) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int width = av_get_bytes_per_sample(format);
  // Planar formats keep a plane for each channel; packed ones interleave them in plane 0. In
  // packed 16-bit stereo, index 3 of channel 1 lies at byte (3 * 2 + 1) * 2 = 14.
  std::uint8_t* at = planar ? frame.data[channel] + index * width
                            : frame.data[0] + (index * channels + channel) * width;
  // Values past full scale are clipped so that the integer conversions below cannot overflow. A
  // NaN becomes 1.0, because fmin and fmax prefer the operand that is a number.
  const double clipped = std::fmax(-1.0, std::fmin(1.0, double{value}));
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: {
      const auto v = static_cast<float>(clipped);
      std::memcpy(at, &v, sizeof v);
      break;
    }
    case AV_SAMPLE_FMT_S16: {
      const auto v = static_cast<std::int16_t>(std::lround(clipped * 32767));
      std::memcpy(at, &v, sizeof v);
      break;
    }
    case AV_SAMPLE_FMT_S32: {
      // The product is taken in double: a float cannot hold 2147483647 and would round it up past
      // the type's range.
      const auto v = static_cast<std::int32_t>(std::lround(clipped * 2147483647.0));
      std::memcpy(at, &v, sizeof v);
      break;
    }
    // Unsigned 8-bit sound is centred on 128: silence gives 128, 1.0 gives 255 and -1.0 gives 1.
    case AV_SAMPLE_FMT_U8:
      *at = static_cast<std::uint8_t>(std::lround(clipped * 127 + 128));
      break;
    default:
      throw std::runtime_error("FFmpeg fixture: a sample format not written here");
  }
}

// Sends one frame and writes whatever packets are ready, which may be none while the encoder is
// still gathering input. A null frame ends the stream and brings out what the encoder held back;
// it takes no more frames after that.
inline void drain(AVCodecContext* codec, AVFormatContext* output, AVStream* stream,
                  AVFrame* frame) {
  check(avcodec_send_frame(codec, frame), "send frame");
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(codec, packet) == 0) {
    // The muxer may have replaced the stream's time base when it wrote the header. With a codec
    // base of 1/44100 and a stream base of 1/1000, a timestamp of 1024 becomes 23.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves it blank, so the same packet serves the
    // next round.
    check(av_interleaved_write_frame(output, packet), "write packet");
  }
  av_packet_free(&packet);
}

}  // namespace encoded_detail

// Writes `samples` (interleaved, `encoding.channels` to a frame) to `path`.
inline void write_encoded(const std::string& path, const Encoding& encoding,
                          const std::vector<float>& samples) {
  using namespace encoded_detail;
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* output = nullptr;
  check(avformat_alloc_output_context2(&output, nullptr, encoding.muxer, path.c_str()), "muxer");
  AVCodecContext* picture = nullptr;
  AVStream* picture_stream = nullptr;
  if (encoding.with_picture) {
    const AVCodec* video = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    picture = avcodec_alloc_context3(video);
    picture->width = 64;
    picture->height = 48;
    picture->pix_fmt = AV_PIX_FMT_YUV420P;
    picture->time_base = AVRational{1, 10};
    // Such containers keep the codec's setup data in their own header. The flag must be set before
    // the encoder opens, so that the data lands in the parameters copied to the stream.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      picture->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(picture, video, nullptr), "video encoder");
    // Made before any sound stream, so the picture is stream 0 and the sound follows it.
    picture_stream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(picture_stream->codecpar, picture);
    picture_stream->time_base = picture->time_base;
  }
  const AVCodec* audio = avcodec_find_encoder_by_name(encoding.encoder);
  if (audio == nullptr) throw std::runtime_error("FFmpeg fixture: no encoder");
  // Opens an encoder and adds its stream to the output. The caller must free the returned codec
  // context, while the stream assigned through the reference belongs to the output.
  const auto open_sound = [&](AVStream*& stream) {
    AVCodecContext* codec = avcodec_alloc_context3(audio);
    codec->sample_rate = encoding.rate;
    av_channel_layout_default(&codec->ch_layout, encoding.channels);
    // The encoder's first listed format is used, and put_sample converts to it; one that
    // put_sample does not handle throws at the first sample.
    codec->sample_fmt = audio->sample_fmts[0];
    codec->time_base = AVRational{1, encoding.rate};
    codec->bit_rate = 96000;
    // Without this, FFmpeg refuses to open encoders it marks as experimental.
    codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(codec, audio, nullptr), "audio encoder");
    stream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    return codec;
  };
  AVStream* stream = nullptr;
  AVCodecContext* codec = open_sound(stream);
  AVStream* silent_stream = nullptr;
  AVCodecContext* silent = encoding.silent_second ? open_sound(silent_stream) : nullptr;
  check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open output");
  AVDictionary* options = nullptr;
  if (encoding.no_edit_list) av_dict_set(&options, "use_editlist", "0", 0);
  // The result is kept and checked only after the options are freed. The call leaves in the
  // dictionary any option the muxer did not recognise.
  const int header = avformat_write_header(output, &options);
  av_dict_free(&options);
  check(header, "header");

  if (picture != nullptr) {
    AVFrame* image = av_frame_alloc();
    image->format = picture->pix_fmt;
    image->width = picture->width;
    image->height = picture->height;
    check(av_frame_get_buffer(image, 0), "image");
    for (int n = 0; n < 3; ++n) {
      // The encoder may still hold a reference to the previous picture, so its pixels must not be
      // overwritten in place.
      av_frame_make_writable(image);
      for (int plane = 0; plane < 3; ++plane) {
        // In YUV 4:2:0 the two colour planes have half the rows: 24 for the 48 of brightness.
        const int rows = plane == 0 ? image->height : image->height / 2;
        std::memset(image->data[plane], 60 + 40 * n,
                    static_cast<std::size_t>(image->linesize[plane] * rows));
      }
      image->pts = n;
      drain(picture, output, picture_stream, image);
    }
    // A null frame flushes the pictures still inside the encoder.
    drain(picture, output, picture_stream, nullptr);
    av_frame_free(&image);
  }

  // Counts samples per channel; an incomplete frame at the end is dropped.
  const auto total = static_cast<int>(samples.size() / static_cast<std::size_t>(encoding.channels));
  // Encodes `values` to `sound_stream` through `sound`, frame by frame, then drains it.
  const auto encode = [&](AVCodecContext* sound, AVStream* sound_stream,
                          const std::vector<float>& values) {
    // A frame size of 0 means that the encoder takes any number of samples, so 1024 is used as the
    // step.
    const int frame_size = sound->frame_size > 0 ? sound->frame_size : 1024;
    AVFrame* frame = av_frame_alloc();
    for (int start = 0; start < total; start += frame_size) {
      const int count = std::min(frame_size, total - start);
      // These fields are set anew for each frame because av_frame_unref below resets them along
      // with the buffer.
      frame->format = sound->sample_fmt;
      // With 44100 samples and a frame size of 1024, the last of 44 frames has 68 left. A
      // fixed-size encoder gets 1024 with silence after them, unless a short last frame is asked
      // for and supported; then it gets 68.
      frame->nb_samples =
          (sound->frame_size > 0 &&
           (audio->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0 &&
           !(encoding.short_last_frame && (audio->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0))
              ? frame_size
              : count;
      av_channel_layout_copy(&frame->ch_layout, &sound->ch_layout);
      frame->sample_rate = sound->sample_rate;
      check(av_frame_get_buffer(frame, 0), "frame");
      for (int i = 0; i < frame->nb_samples; ++i) {
        for (int c = 0; c < encoding.channels; ++c) {
          const float value =
              i < count ? values[static_cast<std::size_t>((start + i) * encoding.channels + c)]
                        : 0.0F;
          put_sample(*frame, i, c, encoding.channels, value);
        }
      }
      // The codec's time base is one sample, so the starting index is the timestamp.
      frame->pts = start;
      drain(sound, output, sound_stream, frame);
      av_frame_unref(frame);
    }
    drain(sound, output, sound_stream, nullptr);
    av_frame_free(&frame);
  };
  encode(codec, stream, samples);
  if (silent != nullptr) encode(silent, silent_stream, std::vector<float>(samples.size(), 0.0F));
  // This also writes packets still queued for interleaving, so it must come before the file is
  // closed.
  check(av_write_trailer(output), "trailer");
  avio_closep(&output->pb);
  avformat_free_context(output);
  avcodec_free_context(&codec);
  if (silent != nullptr) avcodec_free_context(&silent);
  if (picture != nullptr) avcodec_free_context(&picture);
}

// The packets of `from`'s first stream written unchanged by the muxer `muxer` to `to`, with
// their side data (a last packet's padding to discard becomes WebM's DiscardPadding).
inline void remux(const std::string& from, const std::string& to, const char* muxer) {
  using encoded_detail::check;
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* input = nullptr;
  check(avformat_open_input(&input, from.c_str(), nullptr, nullptr), "open input");
  check(avformat_find_stream_info(input, nullptr), "stream info");
  AVFormatContext* output = nullptr;
  check(avformat_alloc_output_context2(&output, nullptr, muxer, to.c_str()), "muxer");
  AVStream* stream = avformat_new_stream(output, nullptr);
  check(avcodec_parameters_copy(stream->codecpar, input->streams[0]->codecpar), "parameters");
  // The source container's tag may mean nothing in the new one; 0 lets the muxer choose its own.
  stream->codecpar->codec_tag = 0;
  stream->time_base = input->streams[0]->time_base;
  check(avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE), "open output");
  check(avformat_write_header(output, nullptr), "header");
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == 0) {
      av_packet_rescale_ts(packet, input->streams[0]->time_base, stream->time_base);
      // The byte position belongs to the source file, so it is marked unknown.
      packet->pos = -1;
      check(av_interleaved_write_frame(output, packet), "write packet");
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  check(av_write_trailer(output), "trailer");
  avio_closep(&output->pb);
  avformat_free_context(output);
  avformat_close_input(&input);
}

// The frames FFmpeg's own decode of `path`'s first sound gives, its decoder left to trim what
// the container tells it to.
inline std::int64_t ffmpeg_decoded_frames(const std::string& path) {
  using encoded_detail::check;
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* input = nullptr;
  check(avformat_open_input(&input, path.c_str(), nullptr, nullptr), "open input");
  check(avformat_find_stream_info(input, nullptr), "stream info");
  const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // A negative index means that no audio stream was found, so it is checked before it is used.
  check(index, "no sound");
  const AVCodecParameters* parameters = input->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  check(avcodec_parameters_to_context(decoder, parameters), "parameters");
  check(avcodec_open2(decoder, codec, nullptr), "decoder");
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::int64_t frames = 0;
  // Takes every frame now ready; one packet may yield none or several.
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) frames += frame->nb_samples;
  };
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder, packet);
      receive();
    }
    av_packet_unref(packet);
  }
  // A null packet starts the flush, so that frames the decoder delayed are counted too.
  avcodec_send_packet(decoder, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&input);
  return frames;
}

// A sine of `hz` at `level` for `seconds`, the same in every channel.
inline std::vector<float> sine_frames(int rate, int channels, double seconds, double hz = 440,
                                      double level = 0.5) {
  // A fraction of a frame is cut off: 0.25 s at 11025 gives 2756 frames, not 2756.25.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value =
        static_cast<float>(level * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    samples.insert(samples.end(), static_cast<std::size_t>(channels), value);
  }
  return samples;
}

}  // namespace sndconv::test_support
