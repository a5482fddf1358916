#include "codec/ogg_chain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "codec/sndfile_decoder.h"

namespace sndconv::codec {

namespace {

constexpr std::size_t kPageHeader = 27;
constexpr unsigned char kFirstPage = 0x02;
constexpr unsigned char kLastPage = 0x04;

// Where each chained stream begins (a page that begins a stream after one that ended the
// stream before it), and where the last valid page ends. One start only for a file of one
// stream, or of several streams side by side (their first pages all come first).
struct Chain {
  std::vector<std::int64_t> starts;
  std::int64_t end = 0;
};

Chain chain_of(VirtualFile& bytes) {
  Chain chain;
  std::int64_t at = 0;
  bool ended = false;  // the page before ended its stream
  std::array<unsigned char, kPageHeader> header{};
  std::array<unsigned char, 255> lacing{};
  while (bytes.seek(at, SeekOrigin::Start) == at &&
         bytes.read(header.data(), kPageHeader) == static_cast<std::int64_t>(kPageHeader) &&
         std::memcmp(header.data(), "OggS", 4) == 0) {
    const std::size_t segments = header[26];
    if (bytes.read(lacing.data(), static_cast<std::int64_t>(segments)) !=
        static_cast<std::int64_t>(segments)) {
      break;
    }
    std::int64_t length = static_cast<std::int64_t>(kPageHeader + segments);
    for (std::size_t i = 0; i < segments; ++i) length += lacing[i];
    if ((header[5] & kFirstPage) != 0 && (at == 0 || ended)) chain.starts.push_back(at);
    ended = (header[5] & kLastPage) != 0;
    at += length;
    chain.end = at;
  }
  return chain;
}

// The bytes from `start` to `end` of a file, as a file of their own.
class ByteRange final : public VirtualFile {
 public:
  ByteRange(VirtualFile& whole, std::int64_t start, std::int64_t end)
      : whole_(whole), start_(start), end_(end) {}
  std::int64_t length() override { return end_ - start_; }
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override {
    const std::int64_t base = origin == SeekOrigin::Start     ? 0
                              : origin == SeekOrigin::Current ? position_
                                                              : length();
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }
  std::int64_t tell() override { return position_; }
  std::int64_t read(void* buffer, std::int64_t count) override {
    const std::int64_t wanted = std::min(count, std::max<std::int64_t>(length() - position_, 0));
    if (wanted == 0) return 0;
    if (whole_.seek(start_ + position_, SeekOrigin::Start) != start_ + position_) return -1;
    const std::int64_t got = whole_.read(buffer, wanted);
    if (got > 0) position_ += got;
    return got;
  }
  std::int64_t write(const void*, std::int64_t) override { return -1; }

 private:
  VirtualFile& whole_;
  std::int64_t start_;
  std::int64_t end_;
  std::int64_t position_ = 0;
};

// One chained stream: its bytes and its decoder over them.
struct Link {
  std::unique_ptr<ByteRange> range;
  std::unique_ptr<Decoder> decoder;
};

class OggChain final : public Decoder {
 public:
  OggChain(VirtualFile& bytes, Chain chain) : bytes_(bytes), chain_(std::move(chain)) {}

  bool open(Refusal& refusal) {
    current_ = open_link(0, refusal);
    if (!current_.decoder) return false;
    take_shape();
    return true;
  }
  const SoundInfo& info() const override { return info_; }
  std::size_t read(float* samples, std::size_t frames, std::string& error) override {
    while (!next_.decoder) {
      const std::size_t got = current_.decoder->read(samples, frames, error);
      if (got > 0 || !error.empty()) return got;
      // This stream has ended: the next one, in this part where it has this one's shape.
      Refusal refusal;
      Link next = open_link(++link_, refusal);
      if (!next.decoder) return 0;
      const SoundInfo& shape = next.decoder->info();
      if (shape.rate == info_.rate && shape.channels == info_.channels) {
        current_ = std::move(next);
      } else {
        next_ = std::move(next);
      }
    }
    return 0;
  }
  std::size_t read_raw(unsigned char*, std::size_t, std::string&) override { return 0; }
  bool rewind() override { return false; }
  bool next_part() override {
    if (!next_.decoder) return false;
    current_ = std::move(next_);
    take_shape();
    return true;
  }

 private:
  Link open_link(std::size_t index, Refusal& refusal) {
    Link link;
    if (index >= chain_.starts.size()) return link;
    const std::int64_t end =
        index + 1 < chain_.starts.size() ? chain_.starts[index + 1] : chain_.end;
    link.range = std::make_unique<ByteRange>(bytes_, chain_.starts[index], end);
    link.decoder = open_with_sndfile(*link.range, refusal);
    return link;
  }
  // The shape of the stream at hand; the length of the whole not known.
  void take_shape() {
    const SoundInfo& shape = current_.decoder->info();
    info_.rate = shape.rate;
    info_.channels = shape.channels;
    info_.places = shape.places;
    info_.frames = 0;
    info_.frames_known = false;
  }

  VirtualFile& bytes_;
  Chain chain_;
  std::size_t link_ = 0;
  Link current_;
  Link next_;  // the first stream of the next part, once met
  SoundInfo info_;
};

}  // namespace

std::unique_ptr<Decoder> open_with_sndfile_chained(VirtualFile& bytes, Refusal& refusal) {
  std::array<unsigned char, 4> marker{};
  const bool ogg = bytes.seek(0, SeekOrigin::Start) == 0 && bytes.read(marker.data(), 4) == 4 &&
                   std::memcmp(marker.data(), "OggS", 4) == 0;
  if (ogg) {
    Chain chain = chain_of(bytes);
    if (chain.starts.size() > 1) {
      auto decoder = std::make_unique<OggChain>(bytes, std::move(chain));
      if (decoder->open(refusal)) return decoder;
      return nullptr;
    }
  }
  if (bytes.seek(0, SeekOrigin::Start) != 0) {
    refusal.reason = "the input could not be read";
    return nullptr;
  }
  return open_with_sndfile(bytes, refusal);
}

}  // namespace sndconv::codec
