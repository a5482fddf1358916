#include "cli/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace sndconv::cli {
namespace {

// Printable UTF-8 is shown as it is, quotes and backslashes too; anything a terminal could
// take as a command, and any byte that is not UTF-8, puts the whole name in $'…' with those
// bytes escaped and the quote and backslash escaped as the shell reads them back.
TEST(ShownName, OnlyPrintableUtf8IsShownAsItIs) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"voice.wav", "voice.wav"},
      {"caf\xC3\xA9 it's a\\b.wav", "caf\xC3\xA9 it's a\\b.wav"},
      {"\xE9\x9F\xB3.wav", "\xE9\x9F\xB3.wav"},  // double-width, shown as it is
      {"a\x1b[2J.wav", "$'a\\033[2J.wav'"},      // C0: ESC
      {"bell\a tab\t nl\n.wav", "$'bell\\a tab\\t nl\\n.wav'"},
      {"\x7F.wav", "$'\\177.wav'"},  // DEL
      {"csi\xC2\x9B"
       "2J.wav",
       "$'csi\\302\\2332J.wav'"},               // C1: U+009B, its two bytes
      {"\xC2\xA0.wav", "\xC2\xA0.wav"},         // U+00A0, past the C1 controls
      {"it's\x01.wav", "$'it\\'s\\001.wav'"},   // the quote escaped inside $'…'
      {"a\\b\x01.wav", "$'a\\\\b\\001.wav'"},   // the backslash too
      {"\xE9t\xE9.wav", "$'\\351t\\351.wav'"},  // Latin-1, not UTF-8
      {"cut\xE9\x9F", "$'cut\\351\\237'"},      // a character cut short
      {"\xC0\xAF.wav", "$'\\300\\257.wav'"},    // an overlong form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace sndconv::cli
