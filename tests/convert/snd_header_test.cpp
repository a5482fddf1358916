/*
 * Checks the bytes of the .snd header and the copying of samples behind it. Headers are made in
 * two ways, through file channels in a temporary directory and as a string in memory, and the two
 * must agree, also on how many bytes stand before a field that overflows. The copy tests run one
 * count through different sinks and compare what arrives, including counts beyond the input and
 * sources already partly read. Expected multi-byte numbers are spelled out low byte first.
 */
#include "convert/snd_header.h"
#include "convert/sample_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue/channel_streams.h"
#include "dialogue/channels/channels.h"
#include "failure/failure.h"
#include "platform/signals.h"
#include "support/memory_streams.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::read_file;
using test_support::write_file;

class SndFormat : public ::testing::Test {
 protected:
  // Writes a header with an empty input open, as the conversion paths do; returns the file.
  static std::string header_file(std::string_view name, float rate, float length) {
    // ChannelInput opens this file by name, so it must exist first, even though no byte of it is
    // read.
    write_file("in.raw", "");
    FileChannels channels;
    ChannelInput input(channels, "in.raw");
    ChannelOutput output(channels, "out.snd");
    try {
      write_snd_header(output, name, rate, length);
    } catch (const Failure&) {
      // The overflow test reads out.snd after the failure has left this function, so the channels
      // are closed before rethrowing.
      channels.close_all();
      throw;
    }
    channels.close_all();
    return read_file("out.snd");
  }

  // The relative names in.raw and out.snd rely on this being the working directory. Each test gets
  // a new fixture, and so a new directory.
  test_support::TempDirectory dir_{test_support::WorkingDirectory::Inside};
};

// Takes ints because values such as 0xF0 would be a narrowing error in a list of signed chars.
// Zero bytes are kept, where a plain string literal would end at the first one.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST_F(SndFormat, HeaderFieldsByteByByte) {
  const std::string h = header_file("abc", 22000, 1000);
  ASSERT_EQ(h.size(), SndHeader::kSize);
  EXPECT_EQ(h.substr(0, 4), bytes({0x1A, 0x00, 0x01, 0x00}));
  EXPECT_EQ(h.substr(4, 10), std::string("abc") + std::string(7, '\0'));
  // 22000 is 0x55F0.
  EXPECT_EQ(h.substr(14, 2), bytes({0xF0, 0x55}));
  EXPECT_EQ(h.substr(16, 4), bytes({0xFF, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(h.substr(20, 12), std::string(12, '\0'));
  // The field holds the length plus one: 1000 becomes 1001, or 0x3E9.
  EXPECT_EQ(h.substr(32, 4), bytes({0xE9, 0x03, 0x00, 0x00}));
  EXPECT_EQ(h.substr(36, 8), std::string(8, '\0'));
}

TEST_F(SndFormat, NameFieldIsPaddedToTenBytes) {
  struct Case {
    std::string name;
    std::string field;
  };
  // An empty name leaves ten zeros, ten characters leave no terminator, and a 0x1A inside a name
  // passes through unchanged. The literal is split because "\x1Ab" would be read as one longer hex
  // escape.
  const Case cases[] = {
      {"", std::string(10, '\0')},
      {"FGHIJKLMNO", "FGHIJKLMNO"},
      {"a\x1A" "b", std::string("a\x1A" "b") + std::string(7, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(header_file(c.name, 5500, 0).substr(4, 10), c.field);
}

TEST_F(SndFormat, RateAndLengthFields) {
  struct Case {
    float rate;
    float length;
    std::string rate_bytes;
    std::string length_bytes;
  };
  // The rate is a signed 16-bit value: -1000 is stored as 0xFC18, and 2.5 as 2. A length of -1
  // gives 0 after the increment. 2147483520 is the largest float below 2^31, and its successor
  // 0x7FFFFF81 has no exact float, so the addition cannot be done in float.
  const Case cases[] = {
      {5500, 0, bytes({0x7C, 0x15}), bytes({1, 0, 0, 0})},
      {11000, 1500, bytes({0xF8, 0x2A}), bytes({0xDD, 0x05, 0, 0})},
      {2.5F, 16777216, bytes({2, 0}), bytes({1, 0, 0, 1})},  // 2^24 + 1: the + 1 is kept
      {-1000, -1, bytes({0x18, 0xFC}), bytes({0, 0, 0, 0})},
      {-32768, 2147483520, bytes({0x00, 0x80}), bytes({0x81, 0xFF, 0xFF, 0x7F})},
  };
  for (const Case& c : cases) {
    const std::string h = header_file("n", c.rate, c.length);
    EXPECT_EQ(h.substr(14, 2), c.rate_bytes) << c.rate;
    EXPECT_EQ(h.substr(32, 4), c.length_bytes) << c.length;
  }
}

TEST_F(SndFormat, FieldThatDoesNotFitFailsWhenItsTurnComes) {
  struct Case {
    float rate;
    float length;
    std::size_t written;
  };
  // Each rate lies outside -32768..32767, so only the 14 bytes before the rate field are written;
  // 40000 fails although it would fit 16 unsigned bits. A length of 2^31 fails later, at offset
  // 32, with the rate already out.
  const Case cases[] = {{-32769, 0, 14}, {40000, 0, 14}, {22000, 2147483648.0F, 32}};
  for (const Case& c : cases) {
    try {
      header_file("name", c.rate, c.length);
      ADD_FAILURE() << "no failure for " << c.rate << ", " << c.length;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::FieldOverflow);
    }
    const std::string h = read_file("out.snd");
    EXPECT_EQ(h.size(), c.written);
    EXPECT_EQ(h.substr(0, 4), bytes({0x1A, 0x00, 0x01, 0x00}));
  }
}

TEST_F(SndFormat, CopyMovesCountBytesInBlocksAndClosesBothChannels) {
  std::string input;
  // 1024 is no multiple of 251, so a block repeated or dropped shifts the pattern and shows in the
  // comparison.
  for (int i = 0; i < 3000; ++i) input.push_back(static_cast<char>(i % 251));
  write_file("in.raw", input);
  struct Case {
    float count;
    std::size_t skipped;  // read before the copy
    std::size_t copied;
  };
  // Counts lie on and around multiples of 1024. The last two that exceed the input stop at its
  // end: 5000 yields 3000, and 2999 after skipping 100 yields 2900.
  const Case cases[] = {{0, 0, 0},       {1023, 0, 1023}, {1024, 0, 1024}, {2048, 0, 2048},
                        {2049, 0, 2049}, {2049, 7, 2049}, {5000, 0, 3000}, {2999, 100, 2900}};
  for (const Case& c : cases) {
    FileChannels channels;
    ChannelInput source(channels, "in.raw");
    ChannelOutput sink(channels, "out.snd");
    // Moves the channel's position first, so the copy must go on from there and not from the start
    // of the file.
    channels.read_bytes(kInputChannel, static_cast<int>(c.skipped));
    platform::SignalStopCheck stop(false);
    copy_sample_blocks(source, sink, c.count, stop);
    // The copy itself closes both channels, which is why out.snd can be read below while they are
    // still in scope.
    EXPECT_FALSE(channels.is_open(kInputChannel));
    EXPECT_FALSE(channels.is_open(kOutputChannel));
    EXPECT_EQ(read_file("out.snd"), input.substr(c.skipped, c.copied)) << "count " << c.count;
  }
}

// A sink with a faster road of its own takes by it exactly the bytes the blocks would copy,
// whatever the count (one below a block's included: the blocks copy the remainder alone).
TEST_F(SndFormat, ASinksOwnRoadTakesTheBytesTheBlocksWouldCopy) {
  class LargeBlocks final : public ByteSink {
   public:
    void write(std::string_view more) override { bytes.append(more); }
    std::optional<std::uint64_t> append_from(ByteSource& input, std::uint64_t count,
                                             StopCheck& stop) override {
      // Passes itself as the sink, so the large blocks come back through write and collect in the
      // same string.
      return copy_in_large_blocks(input, *this, count, stop);
    }
    void close() override { closed = true; }
    std::string bytes;
    bool closed = false;
  };
  std::string input(3 * kLargeCopyBlock + 100, '\0');
  // The added quotient raises the pattern by one every 4093 bytes, so it does not merely repeat
  // every 251.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i % 251 + i / 4093);
  const float large = static_cast<float>(kLargeCopyBlock);
  const float counts[] = {-1,        0,         1,         1023,      1024,      2049,
                          large - 1, large + 1, 2 * large, 4 * large, 1e9F};
  test_support::NeverStop never;
  for (const float count : counts) {
    for (const std::size_t skipped : {0, 7}) {
      // Short reads, as a pipe's.
      test_support::MemorySource by_blocks(input, 5000);
      test_support::MemorySource by_road(input, 5000);
      std::string ignored(skipped, '\0');
      by_blocks.read(ignored);
      by_road.read(ignored);
      test_support::MemorySink blocks;
      LargeBlocks road;
      copy_sample_blocks(by_blocks, blocks, count, never);
      copy_sample_blocks(by_road, road, count, never);
      // Compared inside EXPECT_TRUE so that a mismatch does not print both long strings; the size
      // check next gives a readable hint.
      EXPECT_TRUE(road.bytes == blocks.bytes) << count << " from " << skipped;
      EXPECT_EQ(road.bytes.size(), blocks.bytes.size()) << count << " from " << skipped;
      EXPECT_TRUE(road.closed && by_road.closed) << count;
    }
  }
}

// The pure header: the same bytes the writer puts in a file, and the fields formed before an
// overflow.
TEST_F(SndFormat, PureHeaderIsTheWritersAndStopsAtAFieldThatDoesNotFit) {
  EXPECT_EQ(snd_header_bytes("abc", 11000, 99), header_file("abc", 11000, 99));
  EXPECT_EQ(snd_header_bytes("abc", 11000, 99).size(), SndHeader::kSize);
  // A length beyond a float's exact integers still gets its exact + 1.
  const std::string big = snd_header_bytes("", 22000, 16777217.0);
  // 16777217 + 1 is 0x01000002. The explicit size 4 keeps the zero bytes in the literal.
  EXPECT_EQ(big.substr(SndHeader::kLengthOffset, 4), std::string("\x02\x00\x00\x01", 4));

  const FormedSndHeader bad_rate = form_snd_header("abc", 40000, 0);
  EXPECT_TRUE(bad_rate.overflow);
  // The reference uses a valid rate because header_file would throw for 40000. The first 14 bytes,
  // lead and name, do not depend on the rate.
  EXPECT_EQ(bad_rate.bytes, header_file("abc", 11000, 0).substr(0, 14));
  // 2147483647 itself fits 32 signed bits, but the stored value is one more and does not.
  const FormedSndHeader bad_length = form_snd_header("abc", 11000, 2147483647.0);
  EXPECT_TRUE(bad_length.overflow);
  EXPECT_EQ(bad_length.bytes, header_file("abc", 11000, 0).substr(0, 32));
  // The same overflow that form_snd_header reports by a flag, with the partial bytes, is thrown
  // here.
  EXPECT_THROW(snd_header_bytes("abc", 11000, 2147483647.0), Failure);
}

}  // namespace
}  // namespace sndconv
