#include "cli/info_line.h"

#include <gtest/gtest.h>

#include "cli/snd_examples.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"

namespace sndconv::cli {
namespace {

using test_support::OlderSnd;
using test_support::sample_pattern;

SndContents contents_from(const std::string& bytes) {
  test_support::MemorySource source(bytes);
  return read_snd_contents(source);
}

// Skips the reader, so that a row can pair a length field, a byte count and a rate at will, even a
// rate of 0. One note goes in to match the note_count of 1.
SndContents plain(std::string name, int rate, std::int64_t length_field, std::uint64_t bytes) {
  SndContents contents;
  contents.name = std::move(name);
  contents.rate = rate;
  contents.note_count = 1;
  SndNote note;
  note.length_field = length_field;
  note.data_offset = 44;
  note.data_bytes = bytes;
  contents.notes.push_back(note);
  return contents;
}

std::vector<std::string> lines_of(std::string_view path, const std::string& bytes,
                                  Glyphs glyphs = Glyphs::Unicode) {
  test_support::MemorySource source(bytes);
  return describe_snd(path, read_snd_contents(source), glyphs);
}

// This program's own files in one line each: the length field only where it says other than
// the bytes and the one more this program writes, grouped like the other numbers.
TEST(InfoLine, APlainFileIsOneLine) {
  OlderSnd fast;
  fast.rate = 40000;  // beyond a signed 16-bit field
  fast.length_field = 40001;
  fast.samples = sample_pattern(40000, 4);
  OlderSnd ranged;
  // Neither this code nor 0x45 has a note name, so the range is shown as raw codes in hex.
  ranged.range_low = 0x00;
  ranged.range_high = 0x45;
  // One byte plus one, so the field goes unmentioned; a single byte also calls for "sample byte"
  // in the singular.
  ranged.length_field = 2;
  ranged.samples = "x";
  struct Case {
    SndContents contents;
    Glyphs glyphs;
    std::string line;
  };
  // For 79,640 bytes a length field of 79,640 or 79,641 stays out of the line, while 5,001 for
  // 3,000 bytes or 0 for 1 is shown. Time is bytes over rate to two places: 79,640 / 22,000 =
  // 3.62. The rate itself is not grouped.
  const Case cases[] = {
      {plain("voice", 22000, 79641, 79640), Glyphs::Unicode,
       "voice.snd: name \"voice\", 22000 Hz, 79,640 sample bytes, 3.62 s"},
      {plain("voice", 22000, 79640, 79640), Glyphs::Unicode,
       "voice.snd: name \"voice\", 22000 Hz, 79,640 sample bytes, 3.62 s"},
      {plain("cut", 22000, 5001, 3000), Glyphs::Unicode,
       "voice.snd: name \"cut\", 22000 Hz, length field 5,001, 3,000 sample bytes, 0.14 s"},
      {plain("one", 11000, 0, 1), Glyphs::Unicode,
       "voice.snd: name \"one\", 11000 Hz, length field 0, 1 sample byte, 0.00 s"},
      // PC codes shown as their glyphs, or where the locale has no UTF-8, as "?".
      {plain("\x82\x01", 0, 4, 3), Glyphs::Unicode,
       "voice.snd: name \"\xC3\xA9\xE2\x98\xBA\", 0 Hz, 3 sample bytes, no duration at that rate"},
      {plain(std::string("\x82\x01") + "a", 0, 4, 3), Glyphs::Ascii,
       "voice.snd: name \"??a\", 0 Hz, 3 sample bytes, no duration at that rate"},
      {contents_from(fast.bytes()), Glyphs::Unicode,
       "voice.snd: name \"drums\", 40000 Hz, 40,000 sample bytes, 1.00 s"},
      {contents_from(ranged.bytes()), Glyphs::Unicode,
       "voice.snd: name \"drums\", 11000 Hz, 1 sample byte, 0.00 s, range codes "
       "0x00\u20130x45"},
      {contents_from(ranged.bytes()), Glyphs::Ascii,
       "voice.snd: name \"drums\", 11000 Hz, 1 sample byte, 0.00 s, range codes 0x00-0x45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe_snd("voice.snd", c.contents, c.glyphs), std::vector<std::string>{c.line});
  }
}

TEST(InfoLine, PitchCodesAreNotes) {
  // Codes go up by semitones from A1 at 0x01, twelve to an octave, and the octave number changes
  // at C: 0x03 is B1 and 0x04 is C2. 0x3F is 62 steps up, five octaves and two semitones, hence
  // B6. 0x00 and 0x40 lie just outside the named range.
  const std::pair<int, std::string> cases[] = {
      {0x01, "A1"}, {0x03, "B1"}, {0x04, "C2"},        {0x0D, "A2"},
      {0x0F, "B2"}, {0x3F, "B6"}, {0x00, "code 0x00"}, {0x40, "code 0x40"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(pitch_name(code), name) << code;
}

TEST(InfoLine, EachFormSaysWhichAndListsItsSounds) {
  const test_examples::SndExamples files = test_examples::snd_examples();
  // Uncompressed bytes give the time, and a length in samples that disagrees is just noted: 120
  // bytes against 130. Compressed, the newer form's length in samples gives it, 22,000 / 11,000 =
  // 2.00 s for 300 bytes, while the older form shows no time. The JSON test reads the same
  // examples, so changing them affects both.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {files.with_pitch,
       {"f.snd: name \"drums\", 11000 Hz, 5,500 sample bytes, 0.50 s, "
        "pitch A2"}},
      {files.instrument,
       {"f.snd: older form, instrument file, instrument 5, name \"drums\", 11000 Hz, "
        "no compression, 3 notes",
        "f.snd: note 1: pitch A2, range A1\u2013A3, length field 2,001",
        "f.snd: notes 2\u20133: the layout of their records is not known",
        "f.snd: 6,000 sample bytes after the note records, 0.55 s"}},
      {files.compressed,
       {"f.snd: older form, sound file, name \"drums\", 11000 Hz, music compression, 1 note",
        "f.snd: note 1: length field 9,000, 3,000 bytes"}},
      {files.newer,
       {"f.snd: newer form, sound 7, name \"drums\", 11000 Hz, no compression, 3 samples",
        "f.snd: sample 1: pitch A2, range A1\u2013A3, 300 bytes, 0.03 s",
        "f.snd: sample 2: 120 bytes, 0.01 s (its length in samples says 130)",
        "f.snd: sample 3: pitch C2, 11,000 bytes, 1.00 s"}},
      {files.newer_compressed,
       {"f.snd: newer form, sound 7, name \"drums\", 11000 Hz, speech compression, 3 samples",
        "f.snd: sample 1: pitch A2, range A1\u2013A3, 300 bytes, 22,000 samples, 2.00 s",
        "f.snd: sample 2: 120 bytes, 120 samples, 0.01 s",
        "f.snd: sample 3: pitch C2, 11,000 bytes, 11,000 samples, 1.00 s"}},
  };
  for (const auto& [bytes, lines] : cases) EXPECT_EQ(lines_of("f.snd", bytes), lines);
  // Where the locale has no UTF-8, ASCII stands for the dashes.
  EXPECT_EQ(lines_of("f.snd", files.instrument, Glyphs::Ascii),
            (std::vector<std::string>{
                "f.snd: older form, instrument file, instrument 5, name \"drums\", 11000 Hz, "
                "no compression, 3 notes",
                "f.snd: note 1: pitch A2, range A1-A3, length field 2,001",
                "f.snd: notes 2-3: the layout of their records is not known",
                "f.snd: 6,000 sample bytes after the note records, 0.55 s"}));
}

}  // namespace
}  // namespace sndconv::cli
