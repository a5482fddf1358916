// The samples' form from a RIFF WAVE file's first bytes: the format block found among the
// chunks, an extensible block's sub-format, and nothing from a block cut off.

#include "convert/wave_sample_form.h"

#include <gtest/gtest.h>

#include <string>

#include "support/riff_wave.h"
#include "support/snd_bytes.h"

namespace sndconv {
namespace {

using test_support::little_endian;

// "RIFF", a size that says nothing, "WAVE", then `chunks`.
std::string riff(const std::string& chunks) { return test_support::riff_wave(chunks, 0); }

using test_support::riff_chunk;

// A format block of `tag` and `bits`, extensible ones with `sub_format`.
std::string format_block(int tag, int bits, int sub_format = 0) {
  std::string extension;
  if (tag == 0xFFFE) {
    extension = little_endian(22, 2) + little_endian(static_cast<std::uint16_t>(bits), 2) +
                little_endian(3, 4) + little_endian(static_cast<std::uint16_t>(sub_format), 2) +
                std::string(14, '\x11');
  }
  return test_support::wave_format_block({.tag = tag,
                                          .channels = 2,
                                          .rate = 44100,
                                          .bits = bits,
                                          .byte_rate = 176400,
                                          .block_align = 4,
                                          .extension = extension});
}

TEST(WaveSampleForm, TheFormatBlockAmongTheChunks) {
  struct Case {
    std::string label;
    std::string header;
    std::optional<WaveSampleForm> form;
  };
  const std::vector<Case> cases = {
      {"canonical", riff(riff_chunk("fmt ", format_block(1, 16))), WaveSampleForm{1, 16}},
      {"after an odd chunk, padded",
       riff(riff_chunk("LIST", "abc") + riff_chunk("fmt ", format_block(3, 32))),
       WaveSampleForm{3, 32}},
      {"extensible", riff(riff_chunk("fmt ", format_block(0xFFFE, 24, 1))), WaveSampleForm{1, 24}},
      {"no format block", riff(riff_chunk("data", "xyz")), std::nullopt},
      {"cut off", riff(riff_chunk("fmt ", format_block(1, 16))).substr(0, 30), std::nullopt},
      {"extensible, cut off", riff(riff_chunk("fmt ", format_block(0xFFFE, 16, 1))).substr(0, 45),
       std::nullopt},
      {"a chunk size beyond the bytes",
       riff(riff_chunk("JUNK", "ab")).replace(16, 4, "\xFF\xFF\xFF\xFF"), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WaveSampleForm> form = wave_sample_form(c.header);
    ASSERT_EQ(form.has_value(), c.form.has_value()) << c.label;
    if (!form) continue;
    EXPECT_EQ(form->format_tag, c.form->format_tag) << c.label;
    EXPECT_EQ(form->bits_per_sample, c.form->bits_per_sample) << c.label;
  }
  EXPECT_TRUE(is_playable_as_is({1, 8}));
  EXPECT_FALSE(is_playable_as_is({1, 16}));
  EXPECT_FALSE(is_playable_as_is({3, 8}));
}

}  // namespace
}  // namespace sndconv
