// FLAC made by libFLAC's encoder, read back through the sound reader: every depth and block
// size sample for sample, the header's total never trusted, joined streams part by part,
// leading garbage and a lost header passed over, damaged frames given as silence and counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/sound_reader.h"
#include "support/flac_fixture.h"

namespace sndconv::codec {
namespace {

using test_support::encode_flac;
using test_support::FlacEncoding;
using test_support::FlacStream;

// The bytes of a file, read as a pipe's would be: a few at a time, the length not known.
class MemoryFile final : public VirtualFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t length() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override {
    const std::int64_t base = origin == SeekOrigin::Start     ? 0
                              : origin == SeekOrigin::Current ? position_
                                                              : length();
    // A target before the start is refused and leaves the position where it was, while one past
    // the end is accepted.
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }
  std::int64_t tell() override { return position_; }
  std::int64_t read(void* buffer, std::int64_t count) override {
    // After a seek past the end the difference is negative, so it is raised to 0 and the read
    // reports the end of the file.
    const std::int64_t left = std::max<std::int64_t>(length() - position_, 0);
    // No call gives more than 4093 bytes: 8192 bytes asked for one call after another arrive as
    // 4093, 4093 and 6. A reader that took a short count for the end of the file would lose the
    // rest.
    const std::int64_t done = std::min({count, left, std::int64_t{4093}});
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(done));
    position_ += done;
    return done;
  }
  std::int64_t write(const void*, std::int64_t) override { return -1; }

 private:
  std::string bytes_;
  std::int64_t position_ = 0;
};

// A sweep whose every sample differs from its neighbours: a lost or moved sample shows.
std::vector<float> sweep(std::size_t frames, unsigned channels, double hz = 440, double rate = 44100) {
  std::vector<float> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (unsigned c = 0; c < channels; ++c) {
      // The phase grows with t * (1 + t), so the pitch rises as (hz + 100 * c) * (1 + 2t): channel
      // 0 goes from 440 Hz at the start to 1320 Hz after one second. The 100 Hz between channels
      // makes swapped channels show, and 0.7 keeps the peaks below full scale.
      samples.push_back(static_cast<float>(0.7 * std::sin(2 * M_PI * (hz + 100 * c) * t * (1 + t))));
    }
  }
  return samples;
}

// A stretch of sound with one rate and one channel count. Its samples are interleaved, so their
// number is frames times channels.
struct Part {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
};

// What one decode gave. If the file was refused, only `refusal` is filled in and `parts` stays
// empty; `error` is for a failure after a successful opening.
struct Decoded {
  std::vector<Part> parts;
  Damage damage;
  std::string error;
  bool opened = false;
  std::string refusal;
};

// Opens the bytes through the sound reader and drains it: each part is read until a read gives 0,
// then next_part moves on to the following one, until there is none or an error is set.
Decoded decode(const std::string& bytes) {
  MemoryFile file(bytes);
  Refusal refusal;
  Decoded decoded;
  const std::unique_ptr<SoundReader> reader = SoundReader::open(file, refusal);
  decoded.refusal = refusal.reason;
  if (!reader) return decoded;
  decoded.opened = true;
  do {
    // The shape is taken afresh for every part, since the next one may have another rate or
    // channel count, and the block is sized to match.
    Part part{reader->info().rate, reader->info().channels, {}};
    std::vector<float> block(1000 * static_cast<std::size_t>(part.channels));
    while (const std::size_t got = reader->read(block.data(), 1000)) {
      // The reader counts in frames, the vector in single samples: 1000 frames of stereo add 2000
      // values.
      part.samples.insert(part.samples.end(), block.begin(),
                          block.begin() + static_cast<std::ptrdiff_t>(got) * part.channels);
    }
    decoded.parts.push_back(std::move(part));
  } while (reader->error().empty() && reader->next_part());
  decoded.damage = reader->damage();
  decoded.error = reader->error();
  return decoded;
}

// The samples as `bits` bits hold them, back at full scale.
std::vector<float> quantised(const std::vector<float>& samples, unsigned bits) {
  // Scales by one step less than the divisor, so that +1.0 does not overflow the depth. At 4 bits
  // the peak is 8, and 0.7 becomes 0.7 * 7 = 4.9, rounded to 5, then 5 / 8 = 0.625. The tests
  // compare floats exactly, so this arithmetic has to agree with the encoding fixture's.
  const double peak = std::ldexp(1.0, static_cast<int>(bits) - 1);
  std::vector<float> out;
  for (const float s : samples) out.push_back(static_cast<float>(std::lround(s * (peak - 1)) / peak));
  return out;
}

TEST(FlacDecoder, EveryDepthAndBlockSizeDecodesSampleForSample) {
  struct Case {
    unsigned bits, channels, block;
    std::size_t frames;
    std::int64_t claimed_total;  // -1: the real one
  };
  // No frame count is a multiple of its block size, so each stream ends in a short block: 10000
  // frames in blocks of 4096 leave 1808 for the last. The claimed total of 3000 falls inside the
  // first block, so a decoder that stopped there would come out visibly short.
  const Case cases[] = {
      {4, 1, 4096, 10000, -1},    {8, 2, 4096, 10000, -1},     {12, 1, 4096, 10000, -1},
      {16, 2, 4096, 10000, -1},   {20, 1, 4096, 10000, -1},    {24, 2, 4096, 10000, -1},
      {32, 2, 4096, 10000, -1},   {16, 1, 16, 5000, -1},       {16, 1, 192, 5000, -1},
      {16, 1, 4608, 20000, -1},   {16, 1, 32768, 70000, -1},   {16, 1, 65535, 140000, -1},
      // The header's total unknown, or too small, or too large: the frames decide.
      {16, 2, 4096, 10000, 0},    {16, 2, 4096, 10000, 3000},  {16, 2, 4096, 10000, 999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, block "
                                    << c.block << ", total " << c.claimed_total);
    const std::vector<float> source = sweep(c.frames, c.channels);
    const FlacStream stream =
        encode_flac(FlacEncoding{c.bits, 44100, c.channels, c.block, c.claimed_total}, source);
    const Decoded decoded = decode(stream.bytes);
    ASSERT_TRUE(decoded.opened) << decoded.refusal;
    ASSERT_EQ(decoded.parts.size(), 1U);
    EXPECT_EQ(decoded.parts[0].rate, 44100);
    EXPECT_EQ(decoded.parts[0].channels, static_cast<int>(c.channels));
    // Whole vectors are compared, so a missing or extra sample at the end fails as surely as a
    // wrong one.
    EXPECT_EQ(decoded.parts[0].samples, quantised(source, c.bits));
    EXPECT_EQ(decoded.damage.frames, 0);
  }
}

// With blocks of varying size a frame's place cannot be had by multiplying its number by a fixed
// size; such frames carry the number of their first sample instead.
TEST(FlacDecoder, AStreamOfVariableBlockSizeDecodesSampleForSample) {
  const std::vector<float> source = sweep(30000, 2);
  const FlacStream stream = test_support::encode_variable_flac(
      FlacEncoding{16, 44100, 2}, source, {{4096, 2}, {16, 3}, {1152, 5}, {192, 1}, {4608, 9}});
  const Decoded decoded = decode(stream.bytes);
  ASSERT_TRUE(decoded.opened) << decoded.refusal;
  ASSERT_EQ(decoded.parts.size(), 1U);
  EXPECT_EQ(decoded.parts[0].samples, quantised(source, 16));
  EXPECT_EQ(decoded.damage.frames, 0);
}

TEST(FlacDecoder, JoinedStreamsOfAnotherShapeArePartsOfTheirOwn) {
  const std::vector<float> low = sweep(8000, 1, 440, 8000);
  const std::vector<float> high = sweep(44100, 2);
  const std::vector<float> third = sweep(3000, 1, 300, 22050);
  const FlacStream first = encode_flac(FlacEncoding{16, 8000, 1, 1024}, low);
  const FlacStream second = encode_flac(FlacEncoding{24, 44100, 2, 4096}, high);
  const FlacStream back = encode_flac(FlacEncoding{16, 22050, 1, 1024}, third);
  // Only the first stream brings its header. The later two are bare frames, so their rate,
  // channels and depth have to come from the frames themselves.
  const Decoded decoded =
      decode(first.bytes + second.frame_bytes() + back.frame_bytes());
  ASSERT_TRUE(decoded.opened) << decoded.refusal;
  ASSERT_EQ(decoded.parts.size(), 3U);
  EXPECT_EQ(decoded.parts[0].rate, 8000);
  EXPECT_EQ(decoded.parts[0].channels, 1);
  EXPECT_EQ(decoded.parts[0].samples, quantised(low, 16));
  EXPECT_EQ(decoded.parts[1].rate, 44100);
  EXPECT_EQ(decoded.parts[1].channels, 2);
  EXPECT_EQ(decoded.parts[1].samples, quantised(high, 24));
  EXPECT_EQ(decoded.parts[2].rate, 22050);
  EXPECT_EQ(decoded.parts[2].samples, quantised(third, 16));
  EXPECT_EQ(decoded.damage.frames, 0);
}

TEST(FlacDecoder, StreamsWithoutTheirHeaderOrBehindGarbageReadFromTheFirstFrame) {
  const std::vector<float> source = sweep(20000, 2);
  const FlacStream stream = encode_flac(FlacEncoding{16, 44100, 2, 4096}, source);
  std::string garbage(1024, '\0');
  // A fixed seed gives the same garbage on every run. The top byte of each step is used because
  // the low bits of such a generator repeat after short periods.
  std::uint32_t seed = 12345;
  for (char& byte : garbage) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<char>(seed >> 24);
  }
  const std::size_t second_frame = stream.frames[1];
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t frames;  // expected
  };
  // The last case starts 100 bytes into the second frame, so the first two blocks are gone and
  // 20000 - 8192 = 11808 frames remain.
  const Case cases[] = {
      {"garbage before it", garbage + stream.bytes, 20000},
      {"no header", stream.frame_bytes(), 20000},
      {"begun mid-way", stream.bytes.substr(second_frame + 100), 20000 - 2 * 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decode(c.bytes);
    ASSERT_TRUE(decoded.opened) << decoded.refusal;
    ASSERT_EQ(decoded.parts.size(), 1U);
    EXPECT_EQ(decoded.parts[0].samples.size(), 2 * c.frames);
    const std::vector<float> expected = quantised(source, 16);
    // Whatever is lost is lost at the start, so the two are matched backwards from their ends: the
    // 11808 stereo frames of the last case against the last 23616 values of the source.
    EXPECT_TRUE(std::equal(decoded.parts[0].samples.rbegin(), decoded.parts[0].samples.rend(),
                           expected.rbegin()));
    // Bytes passed over before the first whole frame do not count as damage.
    EXPECT_EQ(decoded.damage.frames, 0);
  }
}

TEST(FlacDecoder, DamagedFramesBecomeSilenceOfTheirSpanAndAreCounted) {
  const std::vector<float> source = sweep(44100, 1);
  const FlacStream stream = encode_flac(FlacEncoding{16, 44100, 1, 4096}, source);
  // Halfway through a frame lies its sound data, clear of the header at its start and the CRC at
  // its end.
  const auto middle = [&](std::size_t frame) {
    return (stream.frames[frame] + stream.frame_end(frame)) / 2;
  };
  std::string flipped = stream.bytes;
  flipped[middle(3)] = static_cast<char>(flipped[middle(3)] ^ 0x10);
  std::string cut = stream.bytes;
  // Takes out the second half of frame 5, so frame 6 follows directly on the broken half.
  cut.erase(middle(5), stream.frame_end(5) - middle(5));
  // Flipping a bit leaves the length alone, so the offsets taken from the undamaged stream still
  // hold for the cut at frame 7.
  std::string both = flipped;
  both.erase(middle(7), stream.frame_end(7) - middle(7));
  struct Case {
    const char* name;
    std::string bytes;
    // The frames that may be lost: a damaged one, and the next ones whose sync it took.
    std::vector<std::size_t> damaged;
  };
  // The 44100 samples make eleven frames, 0 to 10, the last only 3140 long. The lists stop at 9,
  // so every frame that may be lost spans a full 4096 samples.
  const Case cases[] = {
      {"a frame's CRC fails", flipped, {3, 4, 5}},
      {"a frame cut", cut, {5, 6, 7}},
      {"both", both, {3, 4, 5, 7, 8, 9}},
  };
  const std::vector<float> expected = quantised(source, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decode(c.bytes);
    ASSERT_TRUE(decoded.opened) << decoded.refusal;
    ASSERT_EQ(decoded.parts.size(), 1U);
    const std::vector<float>& got = decoded.parts[0].samples;
    // Silence has to fill exactly the span that was lost; otherwise all later samples would shift
    // and the comparison by index below would fail.
    ASSERT_EQ(got.size(), source.size());
    // Every sample is the source's or, inside a damaged frame's span, silence.
    std::int64_t silent = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::size_t frame = i / 4096;
      const bool may_be_lost =
          std::find(c.damaged.begin(), c.damaged.end(), frame) != c.damaged.end();
      // A sample equal to the source passes even in a listed frame, since not all of those need be
      // lost.
      if (got[i] != expected[i]) {
        ASSERT_TRUE(may_be_lost && got[i] == 0) << "sample " << i;
        ++silent;
      }
    }
    EXPECT_GT(silent, 0);
    // Each list holds three frames for each place damaged, so a third of its length is the least
    // that must be counted: 1, 1 and 2.
    EXPECT_GE(decoded.damage.frames, static_cast<std::int64_t>(c.damaged.size() / 3));
    EXPECT_LE(decoded.damage.frames, static_cast<std::int64_t>(c.damaged.size()));
    // The silence counted is the silence made: whole frames of it.
    EXPECT_NEAR(decoded.damage.silent_seconds, 4096.0 * decoded.damage.frames / 44100, 1e-9);
    // Source samples that are zero themselves match the silence and are missing from `silent`, so
    // it may fall short of the reported time, here by up to 0.05 s, or 2205 samples.
    EXPECT_GE(static_cast<double>(silent) / 44100, decoded.damage.silent_seconds - 0.05);
  }
}

TEST(FlacDecoder, AFileOfWhichNoFrameDecodesIsRefusedWithLibflacsWords) {
  const FlacStream stream = encode_flac(FlacEncoding{16, 44100, 1, 4096}, sweep(20000, 1));
  std::string damaged = stream.bytes;
  // One bit is flipped in the middle of every frame. The headers stay as they were, so the file
  // can still be known for FLAC although no frame passes its CRC.
  for (std::size_t frame = 0; frame < stream.frames.size(); ++frame) {
    const std::size_t at = (stream.frames[frame] + stream.frame_end(frame)) / 2;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
  }
  const Decoded decoded = decode(damaged);
  EXPECT_FALSE(decoded.opened);
  EXPECT_NE(decoded.refusal.find("libFLAC: "), std::string::npos) << decoded.refusal;
  // A file with no FLAC in it at all does not name libFLAC.
  const Decoded text = decode(std::string(5000, 'x'));
  EXPECT_FALSE(text.opened);
  EXPECT_EQ(text.refusal.find("libFLAC"), std::string::npos) << text.refusal;
}

}  // namespace
}  // namespace sndconv::codec
