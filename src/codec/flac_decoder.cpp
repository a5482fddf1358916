#include "codec/flac_decoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/channel_layouts.h"

namespace sndconv::codec {

namespace {

constexpr std::array<unsigned char, 4> kMarker{'f', 'L', 'a', 'C'};

// The bytes of an ID3v2 tag at the start (its size is in seven bits a byte), 0 without one.
std::int64_t id3_length(const std::array<unsigned char, 10>& head) {
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  std::int64_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (head[static_cast<std::size_t>(i)] & 0x7F);
  const bool footer = (head[5] & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

// Where the marker is: 0, after an ID3 tag, or -1 for none.
std::int64_t marker_offset(VirtualFile& bytes) {
  std::array<unsigned char, 10> head{};
  if (bytes.seek(0, SeekOrigin::Start) != 0 || bytes.read(head.data(), 10) != 10) return -1;
  const std::int64_t at = id3_length(head);
  std::array<unsigned char, 4> marker{};
  if (bytes.seek(at, SeekOrigin::Start) != at || bytes.read(marker.data(), 4) != 4) return -1;
  return marker == kMarker ? at : -1;
}

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

// One run of frames of one shape, decoded and not yet read.
struct Run {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

class FlacDecoder final : public Decoder {
 public:
  explicit FlacDecoder(VirtualFile& bytes) : bytes_(bytes) {}
  bool open(Refusal& refusal);
  const SoundInfo& info() const override { return info_; }
  std::size_t read(float* samples, std::size_t frames, std::string& error) override;
  // Its samples are floats by then.
  std::size_t read_raw(unsigned char*, std::size_t, std::string&) override { return 0; }
  bool rewind() override { return false; }
  bool next_part() override;
  Damage damage() const override { return damage_; }

 private:
  static FLAC__StreamDecoderReadStatus read_bytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                  size_t* bytes, void* client);
  static FLAC__StreamDecoderWriteStatus take_frame(const FLAC__StreamDecoder*,
                                                   const FLAC__Frame* frame,
                                                   const FLAC__int32* const buffer[],
                                                   void* client);
  static void take_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                            void* client);
  static void take_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                         void* client);

  void add_frame(const FLAC__Frame& frame, const FLAC__int32* const buffer[]);
  // Decodes on until samples of the current run are pending or a new run begins; false at the
  // end.
  bool decode_more();
  void set_shape(const Run& run);

  VirtualFile& bytes_;
  std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder_;
  std::int64_t claimed_total_ = 0;  // the header's total of samples, a hint only
  bool damaged_ = false;           // damage reported since the last frame that held sound
  bool frame_seen_ = false;        // a frame was found, good or not
  bool started_ = false;           // a good frame has been decoded
  Run current_;
  std::size_t taken_ = 0;     // of current_.samples
  std::optional<Run> next_;   // the first frame of a run of another shape
  bool ended_ = false;
  std::string error_;
  Damage damage_;
  SoundInfo info_;
};

FLAC__StreamDecoderReadStatus FlacDecoder::read_bytes(const FLAC__StreamDecoder* decoder,
                                                      FLAC__byte buffer[], size_t* bytes,
                                                      void* client) {
  auto& self = *static_cast<FlacDecoder*>(client);
  const std::int64_t got = self.bytes_.read(buffer, static_cast<std::int64_t>(*bytes));
  if (got < 0) {
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }
  *bytes = static_cast<size_t>(got);
  // The end inside a frame begun: the file is cut short.
  if (got == 0 && self.started_ &&
      FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_READ_FRAME) {
    self.error_ = "it ends inside a frame";
  }
  return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                  : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::take_frame(const FLAC__StreamDecoder*,
                                                       const FLAC__Frame* frame,
                                                       const FLAC__int32* const buffer[],
                                                       void* client) {
  static_cast<FlacDecoder*>(client)->add_frame(*frame, buffer);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecoder::take_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                void* client) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  static_cast<FlacDecoder*>(client)->claimed_total_ =
      static_cast<std::int64_t>(metadata->data.stream_info.total_samples);
}

void FlacDecoder::take_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                             void* client) {
  auto& self = *static_cast<FlacDecoder*>(client);
  // Bytes passed over before the first frame are no damage of the sound's (leading garbage,
  // a stream begun mid-way).
  if (self.started_) self.damaged_ = true;
  if (status != FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC) {
    self.frame_seen_ = true;
  }
}

void FlacDecoder::add_frame(const FLAC__Frame& frame, const FLAC__int32* const buffer[]) {
  frame_seen_ = true;
  const auto& header = frame.header;
  const auto block = static_cast<int>(header.blocksize);
  const auto rate = static_cast<int>(header.sample_rate);
  const auto channels = static_cast<int>(header.channels);
  if (rate < 1 || channels < 1 || block < 1) return;
  // After damage the library gives the span of each frame it lost (one that failed its
  // check, or whose sync was lost), as the next good frame's number shows it, as frames of
  // silence: such frames are counted until one holds sound.
  bool silent = true;
  for (int c = 0; c < channels && silent; ++c) {
    silent = std::all_of(buffer[c], buffer[c] + block, [](FLAC__int32 v) { return v == 0; });
  }
  if (damaged_ && silent) {
    ++damage_.frames;
    damage_.silent_seconds += static_cast<double>(block) / rate;
  } else {
    damaged_ = false;
  }
  Run* run = &current_;
  if (!started_) {
    current_.rate = rate;
    current_.channels = channels;
  } else if (next_ || rate != current_.rate || channels != current_.channels) {
    if (!next_) next_ = Run{rate, channels, {}};
    run = &*next_;
  }
  started_ = true;
  const float scale = std::ldexp(1.0F, 1 - static_cast<int>(header.bits_per_sample));
  const std::size_t at = run->samples.size();
  run->samples.resize(at + static_cast<std::size_t>(block) * static_cast<std::size_t>(channels));
  float* out = run->samples.data() + at;
  for (int c = 0; c < channels; ++c) {
    const FLAC__int32* in = buffer[c];
    for (int i = 0; i < block; ++i) {
      out[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(in[i]) * scale;
    }
  }
}

bool FlacDecoder::decode_more() {
  while (!ended_ && taken_ == current_.samples.size() && !next_) {
    if (!FLAC__stream_decoder_process_single(decoder_.get())) {
      // A failure to read the input itself is the virtual file's, raised by its owner.
      if (error_.empty()) error_ = "its decoding stopped";
      ended_ = true;
    } else if (FLAC__stream_decoder_get_state(decoder_.get()) ==
               FLAC__STREAM_DECODER_END_OF_STREAM) {
      ended_ = true;
    }
  }
  return taken_ < current_.samples.size();
}

void FlacDecoder::set_shape(const Run& run) {
  info_.rate = run.rate;
  info_.channels = run.channels;
  info_.places = fixed_order_places(ChannelOrder::Wave, run.channels);
  info_.integer_samples = true;
}

bool FlacDecoder::open(Refusal& refusal) {
  const std::int64_t marker = marker_offset(bytes_);
  refusal.recognised = marker >= 0;
  if (bytes_.seek(0, SeekOrigin::Start) != 0) {
    refusal.reason = "the input could not be read";
    return false;
  }
  decoder_.reset(FLAC__stream_decoder_new());
  if (!decoder_ ||
      FLAC__stream_decoder_init_stream(decoder_.get(), read_bytes, nullptr, nullptr, nullptr,
                                       nullptr, take_frame, take_metadata, take_error,
                                       this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    refusal.reason = "its decoder could not be made";
    return false;
  }
  if (!decode_more()) {
    refusal.recognised = refusal.recognised || frame_seen_;
    // A stream of frames none of which decodes is no sound, whatever another decoder would
    // make of them; one with no frame at all (a header alone) may be an empty sound.
    refusal.final = marker >= 0 && frame_seen_;
    refusal.reason = error_.empty() ? "no frame of it decodes" : error_;
    return false;
  }
  set_shape(current_);
  info_.frames = claimed_total_;
  info_.frames_known = false;
  return true;
}

std::size_t FlacDecoder::read(float* samples, std::size_t frames, std::string& error) {
  const auto channels = static_cast<std::size_t>(current_.channels);
  std::size_t done = 0;
  while (done < frames) {
    if (taken_ == current_.samples.size()) {
      current_.samples.clear();
      taken_ = 0;
      if (!decode_more()) break;
    }
    const std::size_t count = std::min(frames - done, (current_.samples.size() - taken_) / channels);
    std::copy_n(current_.samples.begin() + static_cast<std::ptrdiff_t>(taken_), count * channels,
                samples + done * channels);
    taken_ += count * channels;
    done += count;
  }
  if (done == 0 && !next_ && !error_.empty()) error = error_;
  return done;
}

bool FlacDecoder::next_part() {
  if (taken_ < current_.samples.size() || !next_) return false;
  current_ = std::move(*next_);
  next_.reset();
  taken_ = 0;
  set_shape(current_);
  info_.frames = 0;
  return true;
}

}  // namespace

bool looks_like_flac(VirtualFile& bytes) { return marker_offset(bytes) >= 0; }

std::unique_ptr<Decoder> open_with_flac(VirtualFile& bytes, Refusal& refusal) {
  auto decoder = std::make_unique<FlacDecoder>(bytes);
  if (!decoder->open(refusal)) return nullptr;
  return decoder;
}

}  // namespace sndconv::codec
