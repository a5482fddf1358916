#pragma once
// FLAC streams made at test time by libFLAC's own encoder, with where each frame begins, so
// that a test can join streams frame-wise, damage a frame, or cut one.

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/flac_frame_bytes.h"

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

namespace flac_detail {

// The length of the coded number that begins with `lead`.
inline std::size_t coded_length(std::uint8_t lead) {
  std::size_t ones = 0;
  while (ones < 8 && (lead & (0x80 >> ones)) != 0) ++ones;
  return ones == 0 ? 1 : ones;
}

}  // namespace flac_detail

// `samples` as one stream of variable block size: the runs of `blocks` (a block size and the
// number of frames of it, in turn; the last run's last frame takes what is left), each frame
// numbered by its first sample as such a stream's frames are.
inline FlacStream encode_variable_flac(FlacEncoding encoding, const std::vector<float>& samples,
                                       const std::vector<std::pair<unsigned, unsigned>>& blocks) {
  using namespace flac_detail;
  const std::size_t total = samples.size() / encoding.channels;
  FlacStream stream;
  std::size_t first = 0;  // the run's first sample
  unsigned smallest = 65535;
  unsigned largest = 16;
  for (std::size_t run = 0; run < blocks.size() && first < total; ++run) {
    const auto [block, count] = blocks[run];
    const std::size_t end =
        run + 1 == blocks.size() ? total : std::min(total, first + block * count);
    encoding.block = block;
    const FlacStream part = encode_flac(
        encoding,
        std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(first * encoding.channels),
                           samples.begin() + static_cast<std::ptrdiff_t>(end * encoding.channels)));
    if (stream.bytes.empty()) stream.bytes = part.bytes.substr(0, part.frames.at(0));
    for (std::size_t f = 0; f < part.frames.size(); ++f) {
      std::string frame = part.bytes.substr(part.frames[f], part.frame_end(f) - part.frames[f]);
      const std::size_t number_length = coded_length(static_cast<std::uint8_t>(frame[4]));
      const auto code = static_cast<unsigned>(static_cast<std::uint8_t>(frame[2]) >> 4);
      const auto rate_code = static_cast<unsigned>(static_cast<std::uint8_t>(frame[2]) & 0x0F);
      const std::size_t after = 4 + number_length +
                                (code == 6   ? 1
                                 : code == 7 ? 2
                                             : 0) +
                                (rate_code == 12                      ? 1
                                 : rate_code == 13 || rate_code == 14 ? 2
                                                                      : 0);
      const std::size_t frame_block = std::min<std::size_t>(block, end - first - f * block);
      smallest = std::min(smallest, static_cast<unsigned>(frame_block));
      largest = std::max(largest, static_cast<unsigned>(frame_block));
      std::string header = frame.substr(0, 4);
      put_flac_coded_number(header, first + f * block);
      header += frame.substr(4 + number_length, after - 4 - number_length);
      header[1] = static_cast<char>(header[1] | 0x01);  // the variable blocking strategy
      header.push_back(static_cast<char>(flac_crc8(header)));
      std::string body = header + frame.substr(after + 1, frame.size() - after - 3);
      const std::uint16_t check = flac_crc16(body);
      body.push_back(static_cast<char>(check >> 8));
      body.push_back(static_cast<char>(check & 0xFF));
      stream.frames.push_back(stream.bytes.size());
      stream.bytes += body;
    }
    first = end;
  }
  // The header's block sizes the least and the most, its frame sizes and signature unknown.
  const std::size_t info = 8;  // after the marker and the block's own header
  stream.bytes[info] = static_cast<char>(smallest >> 8);
  stream.bytes[info + 1] = static_cast<char>(smallest & 0xFF);
  stream.bytes[info + 2] = static_cast<char>(largest >> 8);
  stream.bytes[info + 3] = static_cast<char>(largest & 0xFF);
  for (std::size_t i = info + 4; i < info + 10; ++i) stream.bytes[i] = '\0';
  for (std::size_t i = info + 18; i < info + 34; ++i) stream.bytes[i] = '\0';
  // Its total, the whole stream's, not the first run's.
  if (encoding.claimed_total < 0) {
    const auto count = static_cast<std::uint64_t>(total);
    stream.bytes[info + 13] =
        static_cast<char>((stream.bytes[info + 13] & 0xF0) | ((count >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) {
      stream.bytes[info + 14 + static_cast<std::size_t>(i)] =
          static_cast<char>(count >> (24 - 8 * i));
    }
  }
  return stream;
}

}  // namespace sndconv::test_support
