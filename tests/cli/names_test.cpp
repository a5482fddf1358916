/*
 * Checks the naming helpers by value alone: an output path made from an input path, a default
 * header name taken from the stem, a typed name that is either mapped or refused, and a path with
 * a number worked into it. The paths are only text here, so none of them has to exist. The tests
 * share no state and can run in any order.
 */
#include "cli/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace sndconv::cli {
namespace {

TEST(Names, OutputTakesTheLastExtensionsPlace) {
  struct Case {
    std::string input;
    std::optional<std::string> directory;
    std::string output;
  };
  // The dot that counts is the last one in the file name itself. A leading dot begins a name, so
  // .hidden gains .snd, and the dot in dir.x is left alone. A given directory replaces the input's
  // own, with or without a slash at its end.
  const Case cases[] = {
      {"voice.wav", std::nullopt, "voice.snd"},
      {"take", std::nullopt, "take.snd"},
      {"a.b.flac", std::nullopt, "a.b.snd"},
      {".hidden", std::nullopt, ".hidden.snd"},
      {"dir.x/take", std::nullopt, "dir.x/take.snd"},
      {"/music/set/voice.wav", std::nullopt, "/music/set/voice.snd"},
      {"/music/set/voice.wav", "out", "out/voice.snd"},
      {"voice.wav", "out/", "out/voice.snd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(output_path_for(c.input, c.directory, ".snd"), c.output) << c.input;
  }
}

TEST(Names, DefaultHeaderNameIsTheStemsFirstTenCharactersInPcCodes) {
  EXPECT_EQ(default_header_name("dir/voice.wav"), "voice");
  EXPECT_EQ(default_header_name("a_very_long_name.wav"), "a_very_lon");
  EXPECT_EQ(default_header_name("caf\xC3\xA9.wav"), "caf\x82");
  EXPECT_EQ(default_header_name("\xE2\x82\xAC" "5.wav"), "_5");     // no euro sign in the set
  EXPECT_EQ(default_header_name("b\xFFz.wav"), "b_z");             // not UTF-8
  // The stray byte takes one of the ten places as an underscore, which leaves room for a to i.
  EXPECT_EQ(default_header_name("\xFF" "abcdefghijkl.wav"), "_abcdefghi");  // ten bytes of it
  // Eleven two-byte characters go in and ten codes come out; a cut at ten bytes would have kept
  // five.
  EXPECT_EQ(default_header_name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.wav"),
            std::string(10, '\x82'));  // ten characters, not ten bytes
}

// Typed text is not shortened or patched as a default name is: it fits whole or gives nullopt.
TEST(Names, TypedNamesAreCheckedAndMapped) {
  EXPECT_EQ(header_name_from_text("0123456789"), "0123456789");
  EXPECT_EQ(header_name_from_text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                  "\xC3\xA9\xC3\xA9\xC3\xA9"),
            std::string(10, '\x82'));
  EXPECT_EQ(header_name_from_text("01234567890"), std::nullopt);
  EXPECT_EQ(header_name_from_text("\xC3"), std::nullopt);  // cut UTF-8
  // Control characters, DEL among them, are not typed into a name.
  for (const std::string& control :
       {std::string("a\x7F"), std::string("\x1B["), std::string("a\tb"), std::string("a\0b", 3)}) {
    EXPECT_EQ(header_name_from_text(control), std::nullopt) << control;
  }
}

// The number goes before the file name's last extension, never into a directory's name.
TEST(Names, SeveralOutputsAreNumbered) {
  // Without an extension the number ends the path, so a.d/take becomes a.d/take-2.
  const std::tuple<std::string, std::size_t, std::string> cases[] = {
      {"drums.wav", 1, "drums-1.wav"},      {"out/take.wav", 12, "out/take-12.wav"},
      {"a.d/take", 2, "a.d/take-2"},        {"dir/.hidden", 3, "dir/.hidden-3"},
      {"song.old.wav", 1, "song.old-1.wav"},
  };
  for (const auto& [path, number, numbered] : cases) {
    EXPECT_EQ(numbered_path(path, number), numbered) << path;
  }
}

}  // namespace
}  // namespace sndconv::cli
