#include "cli/info_line.h"

#include <gtest/gtest.h>

namespace sndconv::cli {
namespace {

TEST(InfoLine, NamesEveryField) {
  SndFile file{{"voice", 22000, 79641}, 79640};
  EXPECT_EQ(describe_snd("voice.snd", file),
            "voice.snd: name \"voice\", 22000 Hz, length field 79641, 79,640 sample bytes, "
            "3.62 s");
  file.fields.name = "\x82\x01";  // PC codes shown as their glyphs
  file.fields.rate = 0;
  file.sample_bytes = 3;
  EXPECT_EQ(describe_snd("x.snd", file),
            "x.snd: name \"\xC3\xA9\xE2\x98\xBA\", 0 Hz, length field 79641, 3 sample bytes, "
            "no duration at that rate");
}

}  // namespace
}  // namespace sndconv::cli
