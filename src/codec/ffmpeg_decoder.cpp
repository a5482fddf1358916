#include "codec/ffmpeg_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/channel_layouts.h"
#include "codec/ffmpeg_input.h"
#include "codec/ffmpeg_samples.h"
#include "codec/mp3_info_frame.h"

namespace sndconv::codec {

namespace {

struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

ChannelPlace place_of(AVChannel channel) {
  switch (channel) {
    case AV_CHAN_FRONT_CENTER:
      return ChannelPlace::Centre;
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2:
      return ChannelPlace::LowFrequency;
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_BACK_CENTER:
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_SURROUND_DIRECT_LEFT:
    case AV_CHAN_SURROUND_DIRECT_RIGHT:
      return ChannelPlace::Surround;
    default:
      return ChannelPlace::Front;
  }
}

// The places of the decoded layout, or where a layout has no names, FFmpeg's own order.
std::vector<ChannelPlace> channel_places(const AVChannelLayout& layout) {
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    return fixed_order_places(ChannelOrder::Wave, layout.nb_channels);
  }
  std::vector<ChannelPlace> places;
  for (int c = 0; c < layout.nb_channels; ++c) {
    places.push_back(
        place_of(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(c))));
  }
  return places;
}

// The samples an iTunSMPB tag (" 00000000 PRIMING PADDING COUNT ...", in hexadecimal) says
// the encoder was given, or -1 without one.
std::int64_t itunes_sample_count(const AVFormatContext& format, const AVStream& stream) {
  const AVDictionaryEntry* tag = av_dict_get(stream.metadata, "iTunSMPB", nullptr, 0);
  if (tag == nullptr) tag = av_dict_get(format.metadata, "iTunSMPB", nullptr, 0);
  if (tag == nullptr) return -1;
  unsigned long long fields[4] = {};
  int used = 0;
  if (std::sscanf(tag->value, " %llx %llx %llx %llx%n", &fields[0], &fields[1], &fields[2],
                  &fields[3], &used) != 4 ||
      used == 0) {
    return -1;
  }
  return fields[3] > 0 && fields[3] < (1ULL << 62) ? static_cast<std::int64_t>(fields[3]) : -1;
}

class FfmpegDecoder final : public Decoder {
 public:
  // The first audio stream's decoder, its first samples decoded; false with `refusal` set.
  bool open(VirtualFile& bytes, Refusal& refusal);
  const SoundInfo& info() const override { return info_; }
  std::size_t read(float* samples, std::size_t frames, std::string& error) override;
  // Its samples are floats by then: there are no bytes of the file's to give.
  std::size_t read_raw(unsigned char*, std::size_t, std::string&) override { return 0; }
  bool rewind() override { return false; }
  bool next_part() override;

 private:
  // Decodes on until samples are pending; false at the end or where the next part begins (`error_` says why, if it was no
  // end of the file).
  bool decode_more();
  // The first MP3 file's bounds, from its own header frame (which the demuxer reads and
  // passes over).
  void bound_first_mp3_file(VirtualFile& bytes);
  // The samples of a frame just decoded into `out` from `from` on, cut to the bounds of the
  // joined file they belong to.
  void keep_within_file(std::vector<float>& out, std::size_t from, int channels);

  FormatContext format_;
  std::unique_ptr<AVCodecContext, CodecContextDeleter> codec_;
  std::unique_ptr<AVPacket, PacketDeleter> packet_{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameDeleter> frame_{av_frame_alloc()};
  int stream_ = -1;
  std::int64_t samples_left_ = -1;  // where the container says where the sound ends
  // Joined MP3 files: the current file's decoded samples still to pass over at its start,
  // those it may still give (-1: as many as decode), and those still to come out of the
  // decoder, padding and all (-1: not known). A file behind another brings its own header
  // frame, which is no sound; frames after a file's last with no header frame before them
  // are taken whole, as a stream that says nothing of its length.
  bool mp3_ = false;
  std::int64_t file_skip_ = 0;
  std::int64_t file_left_ = -1;
  std::int64_t file_decoded_left_ = -1;
  std::vector<float> pending_;  // decoded and not yet read, interleaved
  std::size_t taken_ = 0;       // of `pending_`
  bool flushed_ = false;        // the demuxer has ended and the decoder was told so
  bool ended_ = false;
  // The first frame of the next part, of another rate or channel count, once decoded.
  bool has_next_ = false;
  std::vector<float> next_;
  int next_rate_ = 0;
  int next_channels_ = 0;
  std::vector<ChannelPlace> next_places_;
  std::string error_;
  SoundInfo info_;
  bool integers_so_far_ = true;  // every frame decoded so far held integers
};

bool FfmpegDecoder::next_part() {
  if (!has_next_ || taken_ < pending_.size()) return false;
  info_.channels = next_channels_;
  info_.rate = next_rate_;
  info_.places = next_places_;
  if (info_.places.size() != static_cast<std::size_t>(info_.channels)) info_.places.clear();
  pending_.swap(next_);
  taken_ = 0;
  // The track's duration is reckoned at its first rate.
  samples_left_ = -1;
  has_next_ = false;
  return true;
}

bool FfmpegDecoder::open(VirtualFile& bytes, Refusal& refusal) {
  if (!packet_ || !frame_) {
    refusal.reason = ffmpeg_text(AVERROR(ENOMEM));
    return false;
  }
  format_ = open_container(bytes, refusal.reason, refusal.recognised);
  if (!format_) return false;
  // A container that makes its streams as it meets them (VOC) is read on a little for them,
  // within the probing's bounds.
  if (format_->nb_streams == 0 && (format_->ctx_flags & AVFMTCTX_NOHEADER) != 0) {
    const int found = avformat_find_stream_info(format_.get(), nullptr);
    if (found < 0) {
      refusal.reason = ffmpeg_text(found);
      return false;
    }
  }
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    AVStream* stream = format_->streams[i];
    if (stream_ < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      stream_ = static_cast<int>(i);
    } else {
      stream->discard = AVDISCARD_ALL;
    }
  }
  if (stream_ < 0) {
    refusal.reason = "it holds no sound";
    return false;
  }
  const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    refusal.reason =
        std::string("no decoder for its sound (") + avcodec_get_name(parameters->codec_id) + ")";
    return false;
  }
  codec_.reset(avcodec_alloc_context3(codec));
  if (!codec_) {
    refusal.reason = ffmpeg_text(AVERROR(ENOMEM));
    return false;
  }
  int status = avcodec_parameters_to_context(codec_.get(), parameters);
  // Decoded in this thread alone.
  codec_->thread_count = 1;
  if (status >= 0) status = avcodec_open2(codec_.get(), codec, nullptr);
  if (status < 0) {
    refusal.reason = ffmpeg_text(status);
    return false;
  }
  if (parameters->codec_id == AV_CODEC_ID_MP3) bound_first_mp3_file(bytes);
  // The first samples tell the rate and the channels as decoded, which a header may not.
  if (!decode_more()) {
    refusal.reason = "decodes no sample of it" + (error_.empty() ? "" : " (" + error_ + ")");
    return false;
  }
  // No rate (0) is the reader's to refuse, as a damaged header.
  info_.rate = std::max(frame_->sample_rate > 0 ? frame_->sample_rate : codec_->sample_rate, 0);
  info_.channels = static_cast<int>(pending_.size() / static_cast<std::size_t>(frame_->nb_samples));
  if (info_.channels < 1) {
    refusal.reason = "the file has no channels";
    return false;
  }
  // A length from a container's header or from a guess at the bit rate is no count of the
  // frames that decode (a codec's delay and padding): taken as not known.
  info_.frames = 0;
  info_.frames_known = false;
  // An MP4 track's duration is its edit list's where it has one, the encoder's priming (which
  // the demuxer skips) and its padding of the last frame left out: the sound ends there. (A
  // track without an edit list lasts as long as all its samples: no end comes before them.)
  // An iTunSMPB tag counts the encoder's own samples, its priming skipped by the demuxer
  // where no edit list does it: the sound ends there too, whichever end comes first.
  const AVStream* stream = format_->streams[stream_];
  if (std::string_view(format_->iformat->name).starts_with("mov,")) {
    if (stream->duration > 0) {
      samples_left_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, info_.rate});
    }
    const std::int64_t counted = itunes_sample_count(*format_, *stream);
    if (counted > 0 && (samples_left_ < 0 || counted < samples_left_)) samples_left_ = counted;
  }
  info_.places = channel_places(frame_->ch_layout);
  if (info_.places.size() != static_cast<std::size_t>(info_.channels)) info_.places.clear();
  info_.integer_samples = integers_so_far_;
  return true;
}

void FfmpegDecoder::bound_first_mp3_file(VirtualFile& bytes) {
  mp3_ = true;
  // Read behind the demuxer's back, its place kept.
  const std::int64_t place = bytes.tell();
  std::vector<unsigned char> head(10);
  if (place >= 0 && bytes.seek(0, SeekOrigin::Start) == 0 && bytes.read(head.data(), 10) == 10) {
    const auto tag = static_cast<std::int64_t>(id3v2_length(head.data(), head.size()));
    head.resize(256);
    const std::int64_t got = bytes.seek(tag, SeekOrigin::Start) == tag
                                 ? bytes.read(head.data(), static_cast<std::int64_t>(head.size()))
                                 : -1;
    if (got > 0) {
      // Its delay the demuxer skips itself; its end, only where no other file follows.
      if (const auto info = read_mp3_info_frame(head.data(), static_cast<std::size_t>(got))) {
        file_left_ = info->sound_samples();
        file_decoded_left_ = info->decoded_samples() - (info->delay >= 0 ? info->delay + kMp3DecoderDelay : 0);
      }
    }
  }
  bytes.seek(place, SeekOrigin::Start);
}

void FfmpegDecoder::keep_within_file(std::vector<float>& out, std::size_t from, int channels) {
  if (!mp3_ || channels < 1) return;
  const auto width = static_cast<std::size_t>(channels);
  auto frames = static_cast<std::int64_t>((out.size() - from) / width);
  if (file_decoded_left_ == 0) {
    file_skip_ = 0;
    file_left_ = -1;
    file_decoded_left_ = -1;
  }
  if (file_decoded_left_ > 0) file_decoded_left_ = std::max<std::int64_t>(file_decoded_left_ - frames, 0);
  const std::int64_t skip = std::min(file_skip_, frames);
  file_skip_ -= skip;
  frames -= skip;
  out.erase(
      out.begin() + static_cast<std::ptrdiff_t>(from),
      out.begin() + static_cast<std::ptrdiff_t>(from + static_cast<std::size_t>(skip) * width));
  if (file_left_ >= 0) {
    const std::int64_t keep = std::min(file_left_, frames);
    file_left_ -= keep;
    out.resize(from + static_cast<std::size_t>(keep) * width);
  }
}

bool FfmpegDecoder::decode_more() {
  while (!ended_ && !has_next_) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received == 0) {
      // One frame of floats is enough for every sample to be looked at from then on.
      integers_so_far_ = integers_so_far_ && holds_integers(frame_->format);
      info_.integer_samples = info_.integer_samples && integers_so_far_;
      // FFmpeg's layer III decoder gives the first frame after a change of rate the rate
      // before it; its context has the frame's own by then.
      const int rate = frame_->sample_rate > 0 && !mp3_ ? frame_->sample_rate : codec_->sample_rate;
      const int channels = frame_->ch_layout.nb_channels;
      // A frame of another rate or channel count begins the sound's next part.
      if (info_.rate > 0 && (rate != info_.rate || channels != info_.channels)) {
        next_.clear();
        next_rate_ = rate;
        next_channels_ = channels;
        next_places_ = channel_places(frame_->ch_layout);
        has_next_ = append_frame(*frame_, channels, next_);
        keep_within_file(next_, 0, channels);
        has_next_ = has_next_ && !next_.empty();
        if (has_next_) return false;
        continue;
      }
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken_));
      taken_ = 0;
      const std::size_t from = pending_.size();
      const bool known = append_frame(*frame_, channels, pending_);
      keep_within_file(pending_, from, channels);
      if (!known) {
        error_ = "a sample format it does not know";
        ended_ = true;
      }
      if (!pending_.empty()) return true;
      continue;
    }
    if (received != AVERROR(EAGAIN)) {
      if (received != AVERROR_EOF && error_.empty()) error_ = ffmpeg_text(received);
      ended_ = true;
      break;
    }
    const int read = av_read_frame(format_.get(), packet_.get());
    if (read < 0) {
      if (read != AVERROR_EOF && error_.empty()) error_ = ffmpeg_text(read);
      flushed_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    const std::optional<Mp3InfoFrame> joined =
        mp3_ && packet_->stream_index == stream_
            ? read_mp3_info_frame(packet_->data, static_cast<std::size_t>(packet_->size))
            : std::nullopt;
    if (joined) {
      // Another file's header frame: every sample of the one before has been decoded. Its
      // sound begins after its encoder's delay and the decoder's, where its LAME tag gives
      // them, and ends where it says.
      file_skip_ = joined->delay >= 0 ? joined->delay + kMp3DecoderDelay : 0;
      file_left_ = joined->sound_samples();
      file_decoded_left_ = joined->decoded_samples();
    } else if (packet_->stream_index == stream_) {
      // A damaged packet is passed over, as a player would.
      const int sent = avcodec_send_packet(codec_.get(), packet_.get());
      if (sent < 0 && sent != AVERROR(EAGAIN)) error_ = ffmpeg_text(sent);
    }
    av_packet_unref(packet_.get());
  }
  return false;
}

std::size_t FfmpegDecoder::read(float* samples, std::size_t frames, std::string&) {
  const auto channels = static_cast<std::size_t>(info_.channels);
  std::size_t done = 0;
  while (done < frames) {
    if (taken_ == pending_.size() && !decode_more()) break;
    std::size_t count = std::min(frames - done, (pending_.size() - taken_) / channels);
    // Less than a frame left (a frame of another channel count where the stream gave no rate
    // to tell a new part by): no sample of it can be given, and it would be waited on for ever.
    if (count == 0 && pending_.size() - taken_ < channels) {
      taken_ = pending_.size();
      continue;
    }
    if (samples_left_ >= 0) {
      count = std::min(count, static_cast<std::size_t>(samples_left_));
      samples_left_ -= static_cast<std::int64_t>(count);
      if (count == 0) break;
    }
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(taken_), count * channels,
                samples + done * channels);
    taken_ += count * channels;
    done += count;
  }
  // A damaged packet or a cut end is passed over as a player would: what decoded is the
  // sound. (A failure to read the input itself is the virtual file's, raised by its owner.)
  return done;
}

}  // namespace

std::unique_ptr<Decoder> open_with_ffmpeg(VirtualFile& bytes, Refusal& refusal) {
  auto decoder = std::make_unique<FfmpegDecoder>();
  if (!decoder->open(bytes, refusal)) return nullptr;
  return decoder;
}

}  // namespace sndconv::codec
