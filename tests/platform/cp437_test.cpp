#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace sndconv::platform {
namespace {

TEST(Cp437, GlyphsOfChosenCodes) {
  struct Case {
    unsigned char code;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x00, " "},  {0x20, " "},  {0x41, "A"},  {0x7E, "~"},  {0x01, "☺"}, {0x02, "☻"},
      {0x07, "•"},  {0x0D, "♪"},  {0x1B, "←"},  {0x1F, "▼"},  {0x7F, "⌂"}, {0x80, "Ç"},
      {0x9E, "₧"},  {0xB0, "░"},  {0xB3, "│"},  {0xC4, "─"},  {0xDB, "█"}, {0xE1, "ß"},
      {0xE6, "µ"},  {0xF9, "∙"},  {0xFA, "·"},  {0xFE, "■"},  {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(cp437_to_utf8(c.code), c.utf8);
  }
}

// Every code but the blank 0 shows a character of its own, each one valid UTF-8 for a single
// code point, and the reverse lookup finds the code again.
TEST(Cp437, EveryCodeHasItsOwnGlyph) {
  std::set<std::string_view> seen;
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string_view glyph = cp437_to_utf8(static_cast<unsigned char>(code));
    ASSERT_FALSE(glyph.empty());
    EXPECT_TRUE(seen.insert(glyph).second);
    const auto lead = static_cast<unsigned char>(glyph[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    EXPECT_EQ(glyph.size(), length);
    if (code >= 0x80 || code < 0x20 || code == 0x7F) {
      EXPECT_GT(glyph.size(), 1u);
    }
  }
  EXPECT_EQ(cp437_from_code_point(U'░'), 0xB0);
  EXPECT_EQ(cp437_from_code_point(U'☺'), 0x01);
  EXPECT_EQ(cp437_from_code_point(U'\u00A0'), 0xFF);
  EXPECT_EQ(cp437_from_code_point(U'A'), std::nullopt);  // ASCII is not looked up
  EXPECT_EQ(cp437_from_code_point(U'€'), std::nullopt);
}

// The upper half agrees with the C library's own converter for the code page, which knows
// those 128 characters (it treats the low codes as control characters, not glyphs).
TEST(Cp437, UpperHalfMatchesTheSystemConverter) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter here";
  for (int code = 0x80; code < 0x100; ++code) {
    SCOPED_TRACE(code);
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* in_pointer = in;
    char* out_pointer = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left),
              static_cast<std::size_t>(-1));
    EXPECT_EQ(cp437_to_utf8(static_cast<unsigned char>(code)),
              std::string_view(out, sizeof out - out_left));
  }
  iconv_close(converter);
}

}  // namespace
}  // namespace sndconv::platform
