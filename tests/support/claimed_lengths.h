#pragma once
// Sound files whose headers claim what their bytes do not bear out, made byte by byte at test
// time: a FLAC stream of silent blocks (a few bytes for a minute of sound) with any total in
// its header, the same blocks in Matroska, an Ogg file whose last page claims another granule
// (its checksum made right again), an AIFF with another rate in its header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/flac_frame_bytes.h"

namespace sndconv::test_support {

namespace claimed_detail {

inline void put_big_endian(std::string& bytes, std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace claimed_detail

// FLAC's STREAMINFO block's 34 bytes: mono, 16 bits, blocks of `block_frames`, `total`
// frames claimed (0: not told).
inline std::string flac_stream_info(int rate, int block_frames, std::uint64_t total) {
  using claimed_detail::put_big_endian;
  std::string info;
  put_big_endian(info, static_cast<std::uint64_t>(block_frames), 2);
  put_big_endian(info, static_cast<std::uint64_t>(block_frames), 2);
  put_big_endian(info, 0, 3);  // the smallest and largest frames' sizes: not told
  put_big_endian(info, 0, 3);
  // 20 bits of rate, 3 of channels less one, 5 of bits per sample less one, 36 of total.
  const std::uint64_t packed = (static_cast<std::uint64_t>(rate) << 44) | (std::uint64_t{0} << 41) |
                               (std::uint64_t{15} << 36) | (total & ((std::uint64_t{1} << 36) - 1));
  put_big_endian(info, packed, 8);
  info += std::string(16, '\0');  // no MD5 of the samples
  return info;
}

// One FLAC frame of `block_frames` silent samples (a constant subframe), numbered `number`.
inline std::string flac_silent_frame(std::uint64_t number, int block_frames) {
  using namespace claimed_detail;
  std::string frame = "\xFF\xF8";
  frame += static_cast<char>(0x70);  // the block's size at the header's end; the stream's rate
  frame += static_cast<char>(0x08);  // mono, 16 bits
  put_flac_coded_number(frame, number);
  put_big_endian(frame, static_cast<std::uint64_t>(block_frames - 1), 2);
  frame += static_cast<char>(flac_crc8(frame));
  frame += std::string(3, '\0');  // a constant subframe of the value 0
  put_big_endian(frame, flac_crc16(frame), 2);
  return frame;
}

// A FLAC file of `blocks` silent blocks of `block_frames` at `rate`, claiming `total` frames.
inline std::string silent_flac(int rate, int block_frames, std::uint64_t blocks,
                               std::uint64_t total) {
  std::string file = "fLaC";
  file += static_cast<char>(0x80);  // the last metadata block, STREAMINFO
  claimed_detail::put_big_endian(file, 34, 3);
  file += flac_stream_info(rate, block_frames, total);
  for (std::uint64_t n = 0; n < blocks; ++n) file += flac_silent_frame(n, block_frames);
  return file;
}

// The same silent blocks in a Matroska file (.mka), which tells no length of its own.
inline void write_silent_mka(const std::string& path, int rate, int block_frames,
                             std::uint64_t blocks) {
  const auto check = [](int status, const char* what) {
    if (status < 0) throw std::runtime_error(std::string("Matroska fixture: ") + what);
  };
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* output = nullptr;
  check(avformat_alloc_output_context2(&output, nullptr, "matroska", path.c_str()), "muxer");
  AVStream* stream = avformat_new_stream(output, nullptr);
  AVCodecParameters* parameters = stream->codecpar;
  parameters->codec_type = AVMEDIA_TYPE_AUDIO;
  parameters->codec_id = AV_CODEC_ID_FLAC;
  parameters->sample_rate = rate;
  parameters->bits_per_raw_sample = 16;
  av_channel_layout_default(&parameters->ch_layout, 1);
  const std::string info = flac_stream_info(rate, block_frames, 0);
  parameters->extradata =
      static_cast<std::uint8_t*>(av_mallocz(info.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(parameters->extradata, info.data(), info.size());
  parameters->extradata_size = static_cast<int>(info.size());
  stream->time_base = AVRational{1, rate};
  check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
  check(avformat_write_header(output, nullptr), "header");
  AVPacket* packet = av_packet_alloc();
  for (std::uint64_t n = 0; n < blocks; ++n) {
    const std::string frame = flac_silent_frame(n, block_frames);
    check(av_new_packet(packet, static_cast<int>(frame.size())), "packet");
    std::memcpy(packet->data, frame.data(), frame.size());
    packet->pts = packet->dts = static_cast<std::int64_t>(n) * block_frames;
    packet->duration = block_frames;
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, AVRational{1, rate}, stream->time_base);
    check(av_interleaved_write_frame(output, packet), "write");
  }
  av_packet_free(&packet);
  check(av_write_trailer(output), "trailer");
  avio_closep(&output->pb);
  avformat_free_context(output);
}

// Ogg's page check: CRC-32, polynomial 0x04C11DB7, not reflected.
inline std::uint32_t ogg_crc(const std::string& bytes) {
  std::uint32_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
  }
  return crc;
}

// `ogg` with its last page's granule position made `granule`, the page's checksum made anew.
inline std::string with_last_granule(std::string ogg, std::uint64_t granule) {
  std::size_t last = std::string::npos;
  std::size_t last_size = 0;
  for (std::size_t at = 0; at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0;) {
    const auto segments = static_cast<std::uint8_t>(ogg[at + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += static_cast<std::uint8_t>(ogg[at + 27 + i]);
    last = at;
    last_size = size;
    at += size;
  }
  if (last == std::string::npos) throw std::runtime_error("Ogg fixture: no page");
  for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = '\0';
  const std::uint32_t crc = ogg_crc(ogg.substr(last, last_size));
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return ogg;
}

// `aiff` with its COMM chunk's rate (an 80-bit extended number) made `rate`, a whole number.
inline std::string with_aiff_rate(std::string aiff, std::uint32_t rate) {
  const std::size_t comm = aiff.find("COMM");
  if (comm == std::string::npos) throw std::runtime_error("AIFF fixture: no COMM chunk");
  std::string field(10, '\0');
  if (rate != 0) {
    int exponent = 31;
    while ((rate & 0x80000000U) == 0) {
      rate <<= 1;
      --exponent;
    }
    const int biased = 16383 + exponent;
    field[0] = static_cast<char>(biased >> 8);
    field[1] = static_cast<char>(biased & 0xFF);
    for (int i = 0; i < 4; ++i) field[2 + i] = static_cast<char>((rate >> (24 - 8 * i)) & 0xFF);
  }
  aiff.replace(comm + 8 + 8, 10, field);
  return aiff;
}

}  // namespace sndconv::test_support
