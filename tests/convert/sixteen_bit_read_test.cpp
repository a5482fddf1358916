// 16-bit PCM is read as its own integers and scaled by the program: every value must come
// out as the library's own floats would, the sample's value over 32768, in each container
// that holds it as it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/sound_reader.h"
#include "convert/source_file.h"
#include "support/memory_streams.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

TEST(SixteenBitRead, EveryValueIsItsOwnOver32768) {
  // Every 16-bit value once, in two channels.
  std::vector<short> values;
  for (int v = -32768; v <= 32767; ++v) values.push_back(static_cast<short>(v));
  for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                           SF_FORMAT_W64 | SF_FORMAT_PCM_16, SF_FORMAT_AU | SF_FORMAT_PCM_16}) {
    test_support::TempDirectory dir;
    test_support::write_frames(dir / "in", format, 22050, 2, values);

    test_support::MemorySource source(test_support::read_file(dir / "in"));
    SourceFile bytes(source);
    std::string error;
    const auto reader = codec::SoundReader::open(bytes, error);
    ASSERT_NE(reader, nullptr) << error;
    std::vector<float> read(values.size());
    std::size_t frames = 0;
    // In blocks of a few frames, as the conversion reads.
    while (const std::size_t got = reader->read(read.data() + 2 * frames, 1000)) frames += got;
    ASSERT_EQ(frames, values.size() / 2) << format;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      wrong += read[i] != static_cast<float>(values[i]) / 32768.0F;
    }
    EXPECT_EQ(wrong, 0U) << format;
  }
}

}  // namespace
}  // namespace sndconv
