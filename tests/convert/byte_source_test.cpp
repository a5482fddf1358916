// A source whose own reads give a few bytes at a time (a pipe's blocks, a window read ahead):
// every reader of the core still gets every byte, and the decoder the same samples.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

#include "convert/raw_sample_conversion.h"
#include "convert/sound_conversion.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

using test_support::MemorySink;
using test_support::MemorySource;
using test_support::NeverStop;

TEST(ByteSource, AReadFillsItsBufferAcrossShortReads) {
  const std::string bytes = test_support::sample_pattern(10000, 3);
  for (const std::size_t at_once : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    MemorySource source(bytes, at_once);
    std::string buffer(6000, '\0');
    EXPECT_EQ(source.read(buffer), 6000U) << at_once;
    EXPECT_EQ(buffer, bytes.substr(0, 6000)) << at_once;
    EXPECT_EQ(source.read(buffer), 4000U) << at_once;
    EXPECT_EQ(source.read(buffer), 0U) << at_once;
  }
}

// The copy of raw bytes counts blocks: a short read inside one would lose the rest of it.
TEST(ByteSource, TheRawCopyKeepsEveryByteOfShortReads) {
  const std::string bytes = test_support::sample_pattern(70001, 3);
  MemorySource source(bytes, 1000);
  MemorySink sink;
  NeverStop go_on;
  write_raw_snd(source, sink, "raw", 11000, go_on);
  ASSERT_EQ(sink.bytes.size(), 44U + bytes.size());
  EXPECT_EQ(sink.bytes.substr(44), bytes);
}

TEST(ByteSource, TheDecoderGivesTheSameSamplesFromShortReads) {
  test_support::TempDirectory dir;
  test_support::write_sine(dir / "in.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 1.0});
  const std::string file = test_support::read_file(dir / "in.flac");
  NeverStop go_on;
  MemorySource whole(file);
  MemorySink expected;
  convert_sound(whole, expected, Job{"in", "out", "x", 22000}, go_on);
  MemorySource trickle(file, 333);
  MemorySink got;
  convert_sound(trickle, got, Job{"in", "out", "x", 22000}, go_on);
  EXPECT_GT(expected.bytes.size(), 44U + 20000U);
  EXPECT_TRUE(got.bytes == expected.bytes);
}

}  // namespace
}  // namespace sndconv
