#include "codec/pcm_stream_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/channel_layouts.h"
#include "codec/plain_samples.h"
#include "codec/wave_data_size.h"

namespace sndconv::codec {

namespace {

using namespace std::string_view_literals;

// The header is read within this many bytes, and no chunk before the samples is longer: a
// header that is not is libsndfile's, which must still find every byte of it kept.
constexpr std::uint64_t kMostHeaderBytes = std::uint64_t{1} << 20;
// What a program writing to a pipe puts for a size it does not know yet.
constexpr std::uint64_t kPlaceholderSize = 0x7FFF0000;
// libsndfile's own bound.
constexpr int kMostChannels = 1024;

using Encoding = PlainEncoding;

// The integer encodings of `bits` bits, or false for a width not taken.
bool integer_encoding(int bits, bool eight_bit_signed, Encoding& encoding) {
  switch (bits) {
    case 8:
      encoding = eight_bit_signed ? Encoding::Signed8 : Encoding::Unsigned8;
      return true;
    case 16:
      encoding = Encoding::Signed16;
      return true;
    case 24:
      encoding = Encoding::Signed24;
      return true;
    case 32:
      encoding = Encoding::Signed32;
      return true;
    default:
      return false;
  }
}

// What the header says of the samples.
struct Layout {
  Encoding encoding = Encoding::Signed16;
  bool big_endian = false;
  int channels = 0;
  int rate = 0;
  std::uint64_t data_bytes = 0;
  bool data_known = false;  // the data's size is given (not a placeholder)
  bool size_zero = false;   // a WAV's data size said 0, as a writer that never came back leaves
  std::vector<ChannelPlace> places;
};

std::uint32_t read_uint(const unsigned char* bytes, int width, bool big_endian) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int at = big_endian ? i : width - 1 - i;
    value = (value << 8) | bytes[at];
  }
  return value;
}

// The input from its start, read on and never back.
class ForwardBytes {
 public:
  explicit ForwardBytes(VirtualFile& file) : file_(file) {}
  // Exactly `count` bytes, or false (the input ended, or failed).
  bool take(unsigned char* into, std::size_t count) {
    const std::int64_t got = file_.read(into, static_cast<std::int64_t>(count));
    if (got > 0) taken_ += static_cast<std::uint64_t>(got);
    return got == static_cast<std::int64_t>(count);
  }
  bool skip(std::uint64_t count) {
    std::array<unsigned char, 4096> away{};
    while (count > 0) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, away.size()));
      if (!take(away.data(), part)) return false;
      count -= part;
    }
    return true;
  }
  std::uint64_t taken() const { return taken_; }

 private:
  VirtualFile& file_;
  std::uint64_t taken_ = 0;
};

// A chunk's id and size, and the bytes of a chunk of the header (at most 64 of them kept).
struct Chunk {
  std::string_view id;
  std::uint64_t size = 0;
};

bool next_chunk(ForwardBytes& in, bool big_endian, std::array<unsigned char, 8>& header,
                Chunk& chunk) {
  if (!in.take(header.data(), header.size())) return false;
  chunk.id = std::string_view(reinterpret_cast<const char*>(header.data()), 4);
  chunk.size = read_uint(header.data() + 4, 4, big_endian);
  return true;
}

// Chunks are padded to an even length.
std::uint64_t padded(std::uint64_t size) { return size + (size & 1); }

// A speaker of the extensible format's mask, by its bit, in the mix-down's terms.
ChannelPlace place_of_speaker(int bit) {
  switch (bit) {
    case 2:  // front centre
      return ChannelPlace::Centre;
    case 3:
      return ChannelPlace::LowFrequency;
    case 4:   // back left
    case 5:   // back right
    case 8:   // back centre
    case 9:   // side left
    case 10:  // side right
      return ChannelPlace::Surround;
    default:  // the fronts, the fronts by the centre, the tops
      return ChannelPlace::Front;
  }
}

// The extensible format's subtypes end alike.
constexpr std::string_view kGuidTail = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"sv;

bool read_wave_format(const std::vector<unsigned char>& fmt, bool big_endian, Layout& layout) {
  if (fmt.size() < 16) return false;
  const auto u16 = [&](std::size_t at) { return read_uint(fmt.data() + at, 2, big_endian); };
  std::uint32_t tag = u16(0);
  layout.channels = static_cast<int>(u16(2));
  const std::uint32_t rate = read_uint(fmt.data() + 4, 4, big_endian);
  const auto align = static_cast<int>(u16(12));
  const auto bits = static_cast<int>(u16(14));
  if (tag == 0xFFFE) {
    if (fmt.size() < 40 ||
        std::string_view(reinterpret_cast<const char*>(fmt.data()) + 26, 14) != kGuidTail) {
      return false;
    }
    tag = u16(24);
    // The mask's bits name the channels in order: a channel past them has no place.
    const std::uint32_t mask = read_uint(fmt.data() + 20, 4, big_endian);
    layout.places.assign(static_cast<std::size_t>(layout.channels), ChannelPlace::Front);
    std::size_t channel = 0;
    for (int bit = 0; bit < 32 && channel < layout.places.size(); ++bit) {
      if ((mask & (1U << bit)) != 0) layout.places[channel++] = place_of_speaker(bit);
    }
  }
  if (rate < 1 || rate > 0x7FFFFFFF) return false;
  layout.rate = static_cast<int>(rate);
  if (tag == 1) {
    if (!integer_encoding(bits, false, layout.encoding)) return false;
  } else if (tag == 3 && (bits == 32 || bits == 64)) {
    layout.encoding = bits == 32 ? Encoding::Float32 : Encoding::Float64;
  } else {
    return false;
  }
  return align == layout.channels * bytes_of(layout.encoding);
}

bool read_wave(ForwardBytes& in, bool big_endian, bool rf64, Layout& layout) {
  layout.big_endian = big_endian;
  bool have_format = false;
  std::array<unsigned char, 8> header{};
  Chunk chunk;
  while (next_chunk(in, big_endian, header, chunk)) {
    if (chunk.id == "data"sv) {
      if (!have_format) return false;
      // An RF64 file's sizes are in its ds64 chunk; its data chunk's says nothing.
      layout.data_known = !rf64 && chunk.size > 0 && chunk.size < kPlaceholderSize;
      layout.data_bytes = layout.data_known ? chunk.size : 0;
      layout.size_zero = !rf64 && chunk.size == 0;
      return true;
    }
    if (chunk.size > kMostHeaderBytes || in.taken() + chunk.size > kMostHeaderBytes) return false;
    if (chunk.id == "fmt "sv) {
      std::vector<unsigned char> fmt(static_cast<std::size_t>(padded(chunk.size)));
      if (!in.take(fmt.data(), fmt.size())) return false;
      fmt.resize(static_cast<std::size_t>(chunk.size));
      if (!read_wave_format(fmt, big_endian, layout)) return false;
      have_format = true;
    } else if (!in.skip(padded(chunk.size))) {
      return false;
    }
  }
  return false;
}

// AIFF's rate: an 80-bit extended float, taken only where it is a whole number of hertz.
bool aiff_rate(const unsigned char* bytes, int& rate) {
  const std::uint32_t sign_exponent = read_uint(bytes, 2, true);
  const std::uint64_t mantissa = (std::uint64_t{read_uint(bytes + 2, 4, true)} << 32) |
                                 read_uint(bytes + 6, 4, true);
  if ((sign_exponent & 0x8000) != 0 || mantissa == 0) return false;
  const int shift = static_cast<int>(sign_exponent & 0x7FFF) - 16383 - 63;
  if (shift >= 0 || shift < -63) return false;
  const std::uint64_t whole = mantissa >> -shift;
  if ((whole << -shift) != mantissa || whole < 1 || whole > 0x7FFFFFFF) return false;
  rate = static_cast<int>(whole);
  return true;
}

bool read_aiff_common(const std::vector<unsigned char>& comm, bool compressed, Layout& layout) {
  if (comm.size() < (compressed ? 22U : 18U)) return false;
  layout.channels = static_cast<int>(read_uint(comm.data(), 2, true));
  const auto bits = static_cast<int>(read_uint(comm.data() + 6, 2, true));
  if (!aiff_rate(comm.data() + 8, layout.rate)) return false;
  layout.big_endian = true;
  const std::string_view kind =
      compressed ? std::string_view(reinterpret_cast<const char*>(comm.data()) + 18, 4) : "NONE"sv;
  if (kind == "NONE"sv || kind == "twos"sv) return integer_encoding(bits, true, layout.encoding);
  if (kind == "sowt"sv) {
    layout.big_endian = false;
    return bits > 8 && integer_encoding(bits, true, layout.encoding);
  }
  if (kind == "raw "sv) return integer_encoding(bits, false, layout.encoding) && bits == 8;
  if ((kind == "fl32"sv || kind == "FL32"sv) && bits == 32) {
    layout.encoding = Encoding::Float32;
    return true;
  }
  if ((kind == "fl64"sv || kind == "FL64"sv) && bits == 64) {
    layout.encoding = Encoding::Float64;
    return true;
  }
  return false;
}

bool read_aiff(ForwardBytes& in, bool compressed, Layout& layout) {
  bool have_common = false;
  std::array<unsigned char, 8> header{};
  Chunk chunk;
  while (next_chunk(in, true, header, chunk)) {
    if (chunk.id == "SSND"sv) {
      std::array<unsigned char, 8> fields{};
      if (!have_common || chunk.size < 8 || !in.take(fields.data(), fields.size())) return false;
      const std::uint32_t offset = read_uint(fields.data(), 4, true);
      if (offset > kMostHeaderBytes || !in.skip(offset)) return false;
      layout.data_known = chunk.size >= 8 + std::uint64_t{offset} && chunk.size < kPlaceholderSize;
      layout.data_bytes = layout.data_known ? chunk.size - 8 - offset : 0;
      return true;
    }
    // A channel map of AIFF's is libsndfile's to read.
    if (chunk.id == "CHAN"sv) return false;
    if (chunk.size > kMostHeaderBytes || in.taken() + chunk.size > kMostHeaderBytes) return false;
    if (chunk.id == "COMM"sv) {
      std::vector<unsigned char> comm(static_cast<std::size_t>(padded(chunk.size)));
      if (!in.take(comm.data(), comm.size())) return false;
      comm.resize(static_cast<std::size_t>(chunk.size));
      if (!read_aiff_common(comm, compressed, layout)) return false;
      have_common = true;
    } else if (!in.skip(padded(chunk.size))) {
      return false;
    }
  }
  return false;
}

SampleFormat format_of(Encoding encoding) {
  if (encoding == Encoding::Unsigned8) return SampleFormat::UnsignedEightBit;
  if (encoding == Encoding::Signed8) return SampleFormat::SignedEightBit;
  return SampleFormat::Other;
}

class PcmStreamDecoder final : public Decoder {
 public:
  PcmStreamDecoder(VirtualFile& bytes, const Layout& layout, std::string first_bytes)
      : bytes_(bytes),
        pending_(std::move(first_bytes)),
        encoding_(layout.encoding),
        big_endian_(layout.big_endian),
        frame_bytes_(static_cast<std::size_t>(layout.channels) *
                     static_cast<std::size_t>(bytes_of(layout.encoding))),
        left_(layout.data_bytes),
        bounded_(layout.data_known) {
    info_.rate = layout.rate;
    info_.channels = layout.channels;
    info_.frames_known = layout.data_known;
    info_.frames = layout.data_known ? static_cast<std::int64_t>(layout.data_bytes / frame_bytes_) : 0;
    info_.format = format_of(layout.encoding);
    info_.places = layout.places;
    info_.data_size_zero = layout.size_zero && !layout.data_known;
    info_.integer_samples =
        layout.encoding != Encoding::Float32 && layout.encoding != Encoding::Float64;
  }
  const SoundInfo& info() const override { return info_; }

  std::size_t read(float* samples, std::size_t frames, std::string& error) override {
    const std::size_t got = take(frames * frame_bytes_, error) / frame_bytes_;
    const std::size_t count = got * static_cast<std::size_t>(info_.channels);
    plain_to_floats(encoding_, big_endian_, block_.data(), count, samples);
    return got;
  }
  std::size_t read_raw(unsigned char* bytes, std::size_t count, std::string& error) override {
    const std::size_t got = take(count, error);
    std::copy_n(block_.data(), got, bytes);
    return got;
  }
  bool rewind() override { return false; }

 private:
  // Up to `count` bytes of the samples into the block: fewer at the end of the data, or of the
  // input (where a part of a frame is left over, read() leaves it out).
  std::size_t take(std::size_t count, std::string& error) {
    if (bounded_) count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_));
    block_.resize(count);
    if (count == 0) return 0;
    // The bytes looked at after a data size of 0 come first.
    const std::size_t held = std::min(count, pending_.size());
    std::copy_n(pending_.begin(), held, block_.begin());
    pending_.erase(0, held);
    if (held == count) return held;
    const std::int64_t got =
        bytes_.read(block_.data() + held, static_cast<std::int64_t>(count - held));
    if (got < 0) {
      error = "the input could not be read";
      return 0;
    }
    if (bounded_) left_ -= static_cast<std::uint64_t>(got);
    return held + static_cast<std::size_t>(got);
  }

  VirtualFile& bytes_;
  std::string pending_;
  Encoding encoding_;
  bool big_endian_;
  std::size_t frame_bytes_;
  std::uint64_t left_;  // of the data, where its size is known
  bool bounded_;
  SoundInfo info_;
  std::vector<unsigned char> block_;
};

}  // namespace

std::unique_ptr<Decoder> open_pcm_stream(VirtualFile& bytes, Refusal& refusal) {
  ForwardBytes in(bytes);
  std::array<unsigned char, 12> head{};
  Layout layout;
  bool read = false;
  if (in.take(head.data(), head.size())) {
    const std::string_view form(reinterpret_cast<const char*>(head.data()), 4);
    const std::string_view kind(reinterpret_cast<const char*>(head.data()) + 8, 4);
    if (kind == "WAVE"sv && (form == "RIFF"sv || form == "RIFX"sv || form == "RF64"sv)) {
      read = read_wave(in, form == "RIFX"sv, form == "RF64"sv, layout);
    } else if (form == "FORM"sv && (kind == "AIFF"sv || kind == "AIFC"sv)) {
      read = read_aiff(in, kind == "AIFC"sv, layout);
    }
  }
  if (!read || layout.channels < 1 || layout.channels > kMostChannels) {
    refusal.reason = "not a header of plain samples read here";
    return nullptr;
  }
  refusal.recognised = true;
  // A data size of 0 is read to the end, unless another chunk follows it (then the sound is
  // empty, as the reader by name has it).
  std::string first_bytes;
  if (layout.size_zero) {
    std::array<unsigned char, 8> after{};
    const std::int64_t got = bytes.read(after.data(), static_cast<std::int64_t>(after.size()));
    if (got <= 0 || (got == 8 && begins_a_chunk(after.data(), -1))) {
      layout.data_known = true;  // nothing after it, or a chunk: no samples
    } else {
      first_bytes.assign(reinterpret_cast<const char*>(after.data()),
                         static_cast<std::size_t>(got));
    }
  }
  return std::make_unique<PcmStreamDecoder>(bytes, layout, std::move(first_bytes));
}

}  // namespace sndconv::codec
