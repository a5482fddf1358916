/*
 * Builds the text lines that describe a DeskMate sound file from its parsed contents. describe_snd
 * gives a plain sound file one line; other files get a header line, then a line for each note or
 * sample whose record is known, and closing lines when the header counts more than that. The
 * helpers return pieces that begin or end with ", ", so their order and the joining commas depend
 * on each other. compression_word and pitch_name also serve the JSON output and the failure texts,
 * so a change of their words shows there too.
 */
#include "cli/info_line.h"

#include <array>
#include <cstdio>

#include "cli/glyphs.h"
#include "cli/shown_name.h"
#include "cli/shown_numbers.h"

namespace sndconv::cli {

namespace {

constexpr int kHighestPitch = 0x3F;

std::string duration(std::uint64_t samples, int rate) {
  // Keeps a rate of 0 out of the division below.
  if (rate <= 0) return "no duration at that rate";
  return seconds_text(static_cast<double>(samples) / rate) + " s";
}

bool is_note(int code) { return code >= 1 && code <= kHighestPitch; }

std::string code_text(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
  return text;
}

// ", pitch A2, range A1–C3" for what is set; a range with a code that is no note as its
// codes, ", range codes 0x00–0x45".
std::string pitch_and_range(const SndNote& note, Glyphs glyphs) {
  std::string text;
  if (note.pitch) text += ", pitch " + pitch_name(*note.pitch);
  if (note.range_low && note.range_high) {
    const int low = *note.range_low;
    const int high = *note.range_high;
    // One end that is no note turns both into codes: 0x01 with 0x45 gives "range codes 0x01–0x45",
    // not a mix of a name and a code.
    text += is_note(low) && is_note(high)
                ? ", range " + pitch_name(low) + std::string(dash(glyphs)) + pitch_name(high)
                : ", range codes " + code_text(low) + std::string(dash(glyphs)) + code_text(high);
  }
  return text;
}

// "length field 5,001, " where the older form's field says other than its bytes (this
// program's own files say one more).
std::string length_field_if_it_disagrees(const SndNote& note) {
  if (length_field_agrees(note)) return "";
  return "length field " + with_thousands(static_cast<std::uint64_t>(note.length_field)) + ", ";
}

// Begins at A because code 1 is A1; pitch_name takes (code - 1) % 12 as the index.
constexpr std::array<std::string_view, 12> kNoteNames = {"A",  "A#", "B", "C",  "C#", "D",
                                                         "D#", "E",  "F", "F#", "G",  "G#"};

std::string plain_line(std::string_view path, const SndContents& contents, Glyphs glyphs) {
  // The contents must hold at least one note, since front() on an empty vector is undefined.
  const SndNote& note = contents.notes.front();
  return shown_name(path) + ": name \"" + pc_glyphs(contents.name, glyphs) + "\", " +
         std::to_string(contents.rate) + " Hz, " + length_field_if_it_disagrees(note) +
         counted(note.data_bytes, "sample byte", "sample bytes") + ", " +
         duration(note.data_bytes, contents.rate) + pitch_and_range(note, glyphs);
}

std::string header_line(std::string_view path, const SndContents& contents, Glyphs glyphs) {
  std::string line = shown_name(path) + ": ";
  if (contents.form == SndForm::Newer) {
    line += "newer form, sound " + std::to_string(contents.instrument);
  } else if (contents.note_count > 1 || contents.instrument != 0) {
    // Either sign is enough: a file with a single note is still an instrument file when its
    // instrument number is not 0.
    line += "older form, instrument file, instrument " + std::to_string(contents.instrument);
  } else {
    line += "older form, sound file";
  }
  line += ", name \"" + pc_glyphs(contents.name, glyphs) + "\", " + std::to_string(contents.rate) +
          " Hz, " + std::string(compression_word(contents.compression)) + " compression, ";
  if (contents.form == SndForm::Newer) {
    return line + counted(contents.note_count, "sample", "samples");
  }
  return line + counted(contents.note_count, "note", "notes");
}

// Its length in bytes and seconds: the bytes are the samples unless compressed.
std::string newer_sample_line(const SndContents& contents, const SndNote& note) {
  const auto samples = static_cast<std::uint64_t>(note.length_field);
  std::string text = counted(note.data_bytes, "byte", "bytes");
  // Compressed bytes do not tell the time, so the length in samples does: 22,000 samples at 11,000
  // Hz last 2 seconds, however few bytes hold them.
  if (contents.compression != SndCompression::None) {
    return text + ", " + counted(samples, "sample", "samples") + ", " +
           duration(samples, contents.rate);
  }
  text += ", " + duration(note.data_bytes, contents.rate);
  // Uncompressed, the bytes present give the duration, and the length field is mentioned only
  // where it differs.
  if (samples != note.data_bytes) {
    text += " (its length in samples says " + with_thousands(samples) + ")";
  }
  return text;
}

// An instrument file's first note has only its length field to say how long it is.
std::string older_note_line(const SndContents& contents, const SndNote& note) {
  // With several notes, data_bytes covers the samples of them all, so it would be wrong as the
  // length of this one.
  if (contents.note_count > 1) {
    return "length field " + with_thousands(static_cast<std::uint64_t>(note.length_field));
  }
  std::string text = length_field_if_it_disagrees(note) + counted(note.data_bytes, "byte", "bytes");
  if (contents.compression == SndCompression::None) {
    text += ", " + duration(note.data_bytes, contents.rate);
  }
  return text;
}

}  // namespace

std::string_view compression_word(SndCompression compression) {
  switch (compression) {
    case SndCompression::Music:
      return "music";
    case SndCompression::Speech:
      return "speech";
    case SndCompression::None:
      break;
  }
  // None, and any value outside the enum, gives "no", which the header line makes into "no
  // compression".
  return "no";
}

std::string pitch_name(int code) {
  if (code < 1 || code > kHighestPitch) {
    char text[16];
    std::snprintf(text, sizeof text, "code 0x%02X", static_cast<unsigned>(code));
    return text;
  }
  // Octaves begin at C, three notes above the first A.
  const int from_a1 = code - 1;
  // The + 9 moves the change of octave from A to C. Code 3 gives index 2 and 1 + 11 / 12 = 1, so
  // B1; code 4 gives index 3 and 1 + 12 / 12 = 2, so C2. The highest code, 0x3F, gives index 2 and
  // 1 + 71 / 12 = 6, so B6.
  return std::string(kNoteNames[static_cast<std::size_t>(from_a1 % 12)]) +
         std::to_string(1 + (from_a1 + 9) / 12);
}

std::vector<std::string> describe_snd(std::string_view path, const SndContents& contents,
                                      Glyphs glyphs) {
  if (is_plain_sound_file(contents)) return {plain_line(path, contents, glyphs)};
  std::vector<std::string> lines{header_line(path, contents, glyphs)};
  const std::string prefix = shown_name(path) + ": ";
  const char* label = contents.form == SndForm::Newer ? "sample " : "note ";
  for (std::size_t i = 0; i < contents.notes.size(); ++i) {
    const SndNote& note = contents.notes[i];
    const std::string length = contents.form == SndForm::Newer ? newer_sample_line(contents, note)
                                                               : older_note_line(contents, note);
    // The pitch and range come first, without their leading comma.
    const std::string set = pitch_and_range(note, glyphs);
    // A set that is not empty begins with ", ", which substr(2) cuts off. An empty one must be
    // kept from it, as substr past the end throws.
    lines.push_back(prefix + label + std::to_string(i + 1) + ": " +
                    (set.empty() ? "" : set.substr(2) + ", ") + length);
  }
  // Fewer records than the header counts: with 1 known of 16, the line reads "notes 2–16". The
  // fixed 2 relies on exactly one note being described above.
  if (contents.notes.size() < contents.note_count) {
    const SndNote& first = contents.notes.front();
    lines.push_back(prefix + "notes 2" + std::string(dash(glyphs)) +
                    std::to_string(contents.note_count) +
                    ": the layout of their records is not known");
    std::string samples = prefix + counted(first.data_bytes, "sample byte", "sample bytes") +
                          " after the note records";
    // The bytes of all the notes together give one duration, left out when they are compressed.
    if (contents.compression == SndCompression::None) {
      samples += ", " + duration(first.data_bytes, contents.rate);
    }
    lines.push_back(samples);
  }
  return lines;
}

}  // namespace sndconv::cli
