#include "cli/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_columns.h"

namespace sndconv::cli {
namespace {

using platform::text_columns;

TEST(TextColumns, EachCharacterTakesTheColumnsATerminalGivesIt) {
  const std::pair<std::string, int> cases[] = {
      {"take.wav", 8},
      {"caf\xC3\xA9", 4},               // é: one column, two bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},  // 日本: two columns each
      {"e\xCC\x81", 1},                 // e and a combining accent
      {"\xFF\xFE", 2},                  // not UTF-8: a mark a byte
      {"\xE2\x80\xA6", 1},              // the ellipsis
      {"\xF0\x9F\x8E\xB5", 2},          // a musical note emoji
  };
  for (const auto& [text, columns] : cases) EXPECT_EQ(text_columns(text), columns) << text;
}

TEST(Progress, FittedTextKeepsItsEndsInTheColumnsGiven) {
  const std::string wide = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語, 6 columns
  struct Case {
    std::string text;
    int columns;
    std::string fitted;
  };
  const Case cases[] = {
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 5, "ab\xE2\x80\xA6ij"},
      {"abcdefghij", 2, "a\xE2\x80\xA6"},
      {"abcdefghij", 1, "\xE2\x80\xA6"},
      {"abcdefghij", 0, ""},
      {wide, 6, wide},
      {wide, 5, "\xE6\x97\xA5\xE2\x80\xA6\xE8\xAA\x9E"},  // 日…語
      {wide, 4, "\xE6\x97\xA5\xE2\x80\xA6"},  // 語 would not fit after it: a blank column
      {wide, 2, "\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_to(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
  }
}

// At every width a terminal can have, for names of every kind: a line that never reaches the
// last column, and the whole name wherever there is room for it.
TEST(Progress, TheLineFitsEveryWidthWithNamesOfAnyWidth) {
  std::string long_name;
  for (int i = 0; i < 30; ++i) long_name += "a_long_recording_";
  std::string wide_name;
  for (int i = 0; i < 40; ++i) wide_name += "\xE9\x8C\xB2\xE9\x9F\xB3";  // 録音
  const std::vector<std::string> labels = {
      "take.wav -> take.snd",
      long_name + ".wav -> " + long_name + ".snd",
      wide_name + ".wav -> " + wide_name + ".snd",
      "\xFF\xFE\x80 broken \xC3 bytes \xE6\x97 -> out.snd",
      "e\xCC\x81"
      "e\xCC\x81"
      "e\xCC\x81.wav -> x.snd",
      "",
  };
  for (const std::string& label : labels) {
    for (int width = 1; width <= 500; ++width) {
      for (const double fraction : {0.0, 0.37, 1.0}) {
        const std::string line = progress_line(label, fraction, width);
        ASSERT_LE(text_columns(line), width - 1) << label << " at " << width;
      }
    }
    const std::string roomy = progress_line(label, 0.5, text_columns(label) + 60);
    EXPECT_EQ(roomy.substr(0, label.size()), label);
    EXPECT_TRUE(roomy.ends_with(" 50%")) << roomy;
  }
}

}  // namespace
}  // namespace sndconv::cli
