#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sndconv::platform {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }
std::string byte(int code) { return std::string(1, static_cast<char>(code)); }

struct KeyCase {
  std::string_view bytes;
  std::string key;
};

// Complete sequences: each is taken whole and gives its key.
TEST(KeyDecoder, SequencesGiveThePcKeys) {
  const KeyCase cases[] = {
      // Cursor keys in the CSI and SS3 forms.
      {"\x1b[A", scan(72)}, {"\x1b[B", scan(80)}, {"\x1b[C", scan(77)}, {"\x1b[D", scan(75)},
      {"\x1bOA", scan(72)}, {"\x1bOB", scan(80)}, {"\x1bOC", scan(77)}, {"\x1bOD", scan(75)},
      // Home and End in all their forms.
      {"\x1b[H", scan(71)}, {"\x1bOH", scan(71)}, {"\x1b[1~", scan(71)}, {"\x1b[7~", scan(71)},
      {"\x1b[F", scan(79)}, {"\x1bOF", scan(79)}, {"\x1b[4~", scan(79)}, {"\x1b[8~", scan(79)},
      {"\x1b[2~", scan(82)}, {"\x1b[3~", scan(83)}, {"\x1b[5~", scan(73)}, {"\x1b[6~", scan(81)},
      {"\x1b[E", scan(76)},
      // Ctrl with the cursor block.
      {"\x1b[1;5D", scan(115)}, {"\x1b[1;5C", scan(116)}, {"\x1b[1;5F", scan(117)},
      {"\x1b[6;5~", scan(118)}, {"\x1b[1;5H", scan(119)}, {"\x1b[5;5~", scan(132)},
      {"\x1b[4;5~", scan(117)}, {"\x1b[1;5A", scan(141)}, {"\x1b[3;5~", scan(147)},
      // Shift leaves the cursor block's codes as they are; Alt has its own.
      {"\x1b[1;2D", scan(75)}, {"\x1b[1;2H", scan(71)}, {"\x1b[1;3D", scan(155)},
      {"\x1b[1;3A", scan(152)}, {"\x1b[3;3~", scan(163)},
      // Alt outranks Ctrl, which outranks Shift; Meta counts as Alt.
      {"\x1b[1;7D", scan(155)}, {"\x1b[1;6D", scan(115)}, {"\x1b[1;9D", scan(155)},
      // rxvt's forms.
      {"\x1bOd", scan(115)}, {"\x1bOc", scan(116)}, {"\x1b[7^", scan(119)},
      {"\x1b[8^", scan(117)}, {"\x1b[d", scan(75)}, {"\x1b[3$", scan(83)},
      {"\x1b[11^", scan(94)}, {"\x1b\x1b[D", scan(155)},
      // Function keys.
      {"\x1bOP", scan(59)}, {"\x1bOQ", scan(60)}, {"\x1bOR", scan(61)}, {"\x1bOS", scan(62)},
      {"\x1b[11~", scan(59)}, {"\x1b[12~", scan(60)}, {"\x1b[13~", scan(61)},
      {"\x1b[14~", scan(62)}, {"\x1b[15~", scan(63)}, {"\x1b[17~", scan(64)},
      {"\x1b[18~", scan(65)}, {"\x1b[19~", scan(66)}, {"\x1b[20~", scan(67)},
      {"\x1b[21~", scan(68)}, {"\x1b[23~", scan(133)}, {"\x1b[24~", scan(134)},
      {"\x1b[[A", scan(59)}, {"\x1b[[E", scan(63)},
      // Function keys with Shift, Ctrl and Alt.
      {"\x1b[1;2P", scan(84)}, {"\x1b[1;5P", scan(94)}, {"\x1b[1;3P", scan(104)},
      {"\x1bO2P", scan(84)}, {"\x1bO5S", scan(97)}, {"\x1b[15;2~", scan(88)},
      {"\x1b[21;2~", scan(93)}, {"\x1b[21;5~", scan(103)}, {"\x1b[21;3~", scan(113)},
      {"\x1b[23;2~", scan(135)}, {"\x1b[24;2~", scan(136)}, {"\x1b[23;5~", scan(137)},
      {"\x1b[24;5~", scan(138)}, {"\x1b[23;3~", scan(139)}, {"\x1b[24;3~", scan(140)},
      {"\x1b[Z", scan(15)},
      // The keypad in application mode gives its characters.
      {"\x1bOM", byte(13)}, {"\x1bOp", "0"}, {"\x1bOy", "9"}, {"\x1bOk", "+"},
      // Alt with a character: the PC scan code of its key.
      {"\x1b" "a", scan(30)}, {"\x1bq", scan(16)}, {"\x1bm", scan(50)}, {"\x1bZ", scan(44)},
      {"\x1b" "1", scan(120)}, {"\x1b" "0", scan(129)}, {"\x1b=", scan(131)},
      {"\x1b!", scan(120)}, {"\x1b[", scan(26)}, {"\x1b\x7f", scan(14)}, {"\x1b\r", scan(28)},
      {"\x1b ", " "},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    // Complete sequences need no wait: the result is the same whether or not more may follow,
    // except where a prefix is itself a key (ESC [ alone is Alt-[ once nothing more comes).
    const DecodedKey decoded = decode_key(c.bytes, c.bytes != "\x1b[");
    EXPECT_EQ(decoded.status, DecodeStatus::Key);
    EXPECT_EQ(decoded.length, c.bytes.size());
    EXPECT_EQ(decoded.key, c.key);
  }
}

TEST(KeyDecoder, SingleBytesFromTheKeyboard) {
  const KeyCase cases[] = {
      {"a", "a"},           {"\r", byte(13)},   {"\n", byte(10)},  {"\t", byte(9)},
      {"\x03", byte(3)},    {"\x13", byte(19)}, {"\x11", byte(17)}, {"\x1c", byte(28)},
      {"\x7f", byte(8)},    {"\x08", byte(8)},  {std::string_view("\0", 1), scan(3)},
      {"\xc3\xa9", byte(0x82)},  // é
      {"\xe2\x96\x91", byte(0xB0)},  // ░
      {"\xe2\x98\xba", byte(0x01)},  // ☺
      {"\xc2\xa0", byte(0xFF)},  // the no-break space
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const DecodedKey decoded = decode_key(c.bytes, true);
    EXPECT_EQ(decoded.status, DecodeStatus::Key);
    EXPECT_EQ(decoded.length, c.bytes.size());
    EXPECT_EQ(decoded.key, c.key);
  }
}

// Sequences nobody asked for are dropped whole, so that none of their bytes turn up as
// typed characters.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::string_view cases[] = {
      "\x1b[99~",       "\x1b[1;5X",    "\x1b[?1;2c",   "\x1b[200~", "\x1b[27;5;13~",
      "\x1b[I",         "\x1b[1;2;3A",  "\x1b[ q",      "\x1bOz",    "\x1b[[Z",
      "\xe4\xb8\xad",  // a CJK character: no glyph in the set
      "\xf0\x9f\x98\x80",  // an emoji
  };
  for (const std::string_view bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const DecodedKey decoded = decode_key(bytes, true);
    EXPECT_EQ(decoded.status, DecodeStatus::Swallowed);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

TEST(KeyDecoder, TakesOneKeyAtATime) {
  const std::string bytes = "\x1b[Ax\x1b[1;5Cy";
  std::string_view rest = bytes;
  std::vector<std::string> keys;
  while (!rest.empty()) {
    const DecodedKey decoded = decode_key(rest, false);
    ASSERT_EQ(decoded.status, DecodeStatus::Key);
    keys.push_back(decoded.key);
    rest.remove_prefix(decoded.length);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{scan(72), "x", scan(116), "y"}));
}

// A sequence cut short waits for its rest while it may still come; after the wait a lone ESC
// is the Esc key and a partial sequence is dropped.
TEST(KeyDecoder, UnfinishedSequencesWaitThenEnd) {
  struct Case {
    std::string_view bytes;
    DecodeStatus after_wait;
    std::size_t length;
    std::string key;
  };
  const Case cases[] = {
      {"\x1b", DecodeStatus::Key, 1, byte(27)},
      {"\x1b\x1b", DecodeStatus::Key, 1, byte(27)},
      {"\x1b[", DecodeStatus::Key, 2, scan(26)},
      {"\x1bO", DecodeStatus::Key, 2, scan(24)},
      {"\x1b[1;5", DecodeStatus::Swallowed, 5, ""},
      {"\x1b[[", DecodeStatus::Swallowed, 3, ""},
      {"\x1b[2", DecodeStatus::Swallowed, 3, ""},
      {"\xe2\x96", DecodeStatus::Swallowed, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_key(c.bytes, true).status, DecodeStatus::Incomplete);
    const DecodedKey decoded = decode_key(c.bytes, false);
    EXPECT_EQ(decoded.status, c.after_wait);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.key, c.key);
  }
  EXPECT_EQ(decode_key("", false).status, DecodeStatus::Incomplete);
}

// Esc followed by something that is no sequence stays Esc, and the rest is a key of its own.
TEST(KeyDecoder, EscBeforeAnotherKeyIsEsc) {
  const std::string_view cases[] = {"\x1b\x1b", "\x1b\x03", "\x1b\xc3\xa9", "\x1b\x1bx"};
  for (const std::string_view bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const DecodedKey decoded = decode_key(bytes, false);
    EXPECT_EQ(decoded.status, DecodeStatus::Key);
    EXPECT_EQ(decoded.length, 1u);
    EXPECT_EQ(decoded.key, byte(27));
  }
}

TEST(KeyDecoder, BrokenSequencesEndBeforeTheByteThatBrokeThem) {
  // A control byte inside a CSI ends it; the byte itself is the next key.
  const DecodedKey decoded = decode_key("\x1b[1\x03", true);
  EXPECT_EQ(decoded.status, DecodeStatus::Swallowed);
  EXPECT_EQ(decoded.length, 3u);
  // A stray continuation byte and a bad UTF-8 lead byte go one at a time.
  EXPECT_EQ(decode_key("\x80z", true).length, 1u);
  EXPECT_EQ(decode_key("\xff", true).status, DecodeStatus::Swallowed);
  const DecodedKey cut = decode_key("\xe2z", true);
  EXPECT_EQ(cut.status, DecodeStatus::Swallowed);
  EXPECT_EQ(cut.length, 1u);
}

}  // namespace
}  // namespace sndconv::platform
