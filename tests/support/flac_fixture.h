#pragma once
// FLAC streams made at test time by libFLAC's own encoder, with where each frame begins, so
// that a test can join streams frame-wise, damage a frame, or cut one.

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sndconv::test_support {

struct FlacEncoding {
  unsigned bits = 16;
  unsigned rate = 44100;
  unsigned channels = 1;
  unsigned block = 4096;
  // The total of samples the header gives: the real one, or this one where it is set (0: not
  // given).
  std::int64_t claimed_total = -1;
};

struct FlacStream {
  std::string bytes;
  std::vector<std::size_t> frames;  // where each frame begins in `bytes`

  std::size_t frame_end(std::size_t index) const {
    return index + 1 < frames.size() ? frames[index + 1] : bytes.size();
  }
  // The frames alone, without the marker and the header blocks.
  std::string frame_bytes() const { return bytes.substr(frames.at(0)); }
};

namespace flac_detail {

inline FLAC__StreamEncoderWriteStatus collect(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                              size_t bytes, uint32_t samples, uint32_t,
                                              void* client) {
  auto& stream = *static_cast<FlacStream*>(client);
  // libFLAC hands each frame over in one write, with its samples; the header blocks with none.
  if (samples > 0) stream.frames.push_back(stream.bytes.size());
  stream.bytes.append(reinterpret_cast<const char*>(buffer), bytes);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

}  // namespace flac_detail

// `samples` (interleaved, full scale ±1) encoded as `encoding` says.
inline FlacStream encode_flac(const FlacEncoding& encoding, const std::vector<float>& samples) {
  FlacStream stream;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  if (encoder == nullptr) throw std::runtime_error("FLAC fixture: no encoder");
  const std::size_t count = samples.size() / encoding.channels;
  const auto total = encoding.claimed_total >= 0 ? static_cast<FLAC__uint64>(encoding.claimed_total)
                                                 : static_cast<FLAC__uint64>(count);
  FLAC__stream_encoder_set_streamable_subset(encoder, false);
  FLAC__stream_encoder_set_bits_per_sample(encoder, encoding.bits);
  FLAC__stream_encoder_set_sample_rate(encoder, encoding.rate);
  FLAC__stream_encoder_set_channels(encoder, encoding.channels);
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  FLAC__stream_encoder_set_blocksize(encoder, encoding.block);
  // No seek back at the end: the header keeps the total given here.
  FLAC__stream_encoder_set_total_samples_estimate(encoder, total);
  if (FLAC__stream_encoder_init_stream(encoder, flac_detail::collect, nullptr, nullptr, nullptr,
                                       &stream) != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    FLAC__stream_encoder_delete(encoder);
    throw std::runtime_error("FLAC fixture: the encoder refused its settings");
  }
  const double peak = std::ldexp(1.0, static_cast<int>(encoding.bits) - 1) - 1;
  std::vector<FLAC__int32> values(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    values[i] = static_cast<FLAC__int32>(std::lround(std::fmax(-1.0, std::fmin(1.0, samples[i])) * peak));
  }
  const bool done =
      FLAC__stream_encoder_process_interleaved(encoder, values.data(), static_cast<uint32_t>(count)) &&
      FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
  if (!done) throw std::runtime_error("FLAC fixture: encoding failed");
  return stream;
}

}  // namespace sndconv::test_support
