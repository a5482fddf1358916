#include "cli/info_line.h"

#include <array>
#include <cstdio>

#include "cli/shown_name.h"
#include "cli/shown_numbers.h"
#include "platform/cp437.h"

namespace sndconv::cli {

namespace {

constexpr int kHighestPitch = 0x3F;

// The name's codes as the PC shows them.
std::string pc_glyphs(std::string_view codes) {
  std::string shown;
  for (const char code : codes) shown += platform::cp437_to_utf8(static_cast<unsigned char>(code));
  return shown;
}

std::string duration(std::uint64_t samples, int rate) {
  if (rate <= 0) return "no duration at that rate";
  return seconds_text(static_cast<double>(samples) / rate) + " s";
}

// ", pitch A2, range A1–C3" for what is set.
std::string pitch_and_range(const SndNote& note) {
  std::string text;
  if (note.pitch) text += ", pitch " + pitch_name(*note.pitch);
  if (note.range_low && note.range_high) {
    text += ", range " + pitch_name(*note.range_low) + "\u2013" + pitch_name(*note.range_high);
  }
  return text;
}

constexpr std::array<std::string_view, 12> kNoteNames = {"A",  "A#", "B", "C",  "C#", "D",
                                                         "D#", "E",  "F", "F#", "G",  "G#"};

std::string plain_line(std::string_view path, const SndContents& contents) {
  const SndNote& note = contents.notes.front();
  return shown_name(path) + ": name \"" + pc_glyphs(contents.name) + "\", " +
         std::to_string(contents.rate) + " Hz, length field " + std::to_string(note.length_field) +
         ", " + with_thousands(note.data_bytes) + " sample bytes, " +
         duration(note.data_bytes, contents.rate) + pitch_and_range(note);
}

std::string header_line(std::string_view path, const SndContents& contents) {
  std::string line = shown_name(path) + ": ";
  if (contents.form == SndForm::Newer) {
    line += "newer form, sound " + std::to_string(contents.instrument);
  } else if (contents.note_count > 1 || contents.instrument != 0) {
    line += "older form, instrument file, instrument " + std::to_string(contents.instrument);
  } else {
    line += "older form, sound file";
  }
  line += ", name \"" + pc_glyphs(contents.name) + "\", " + std::to_string(contents.rate) +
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
  if (contents.compression != SndCompression::None) {
    return text + ", " + counted(samples, "sample", "samples") + ", " +
           duration(samples, contents.rate);
  }
  text += ", " + duration(note.data_bytes, contents.rate);
  if (samples != note.data_bytes) {
    text += " (its length in samples says " + with_thousands(samples) + ")";
  }
  return text;
}

std::string older_note_line(const SndContents& contents, const SndNote& note) {
  std::string text = "length field " + std::to_string(note.length_field);
  if (contents.note_count > 1) return text;
  text += ", " + counted(note.data_bytes, "byte", "bytes");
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
  return std::string(kNoteNames[static_cast<std::size_t>(from_a1 % 12)]) +
         std::to_string(1 + (from_a1 + 9) / 12);
}

std::vector<std::string> describe_snd(std::string_view path, const SndContents& contents) {
  if (is_plain_sound_file(contents)) return {plain_line(path, contents)};
  std::vector<std::string> lines{header_line(path, contents)};
  const std::string prefix = shown_name(path) + ": ";
  const char* label = contents.form == SndForm::Newer ? "sample " : "note ";
  for (std::size_t i = 0; i < contents.notes.size(); ++i) {
    const SndNote& note = contents.notes[i];
    const std::string length = contents.form == SndForm::Newer ? newer_sample_line(contents, note)
                                                               : older_note_line(contents, note);
    // The pitch and range come first, without their leading comma.
    const std::string set = pitch_and_range(note);
    lines.push_back(prefix + label + std::to_string(i + 1) + ": " +
                    (set.empty() ? "" : set.substr(2) + ", ") + length);
  }
  if (contents.notes.size() < contents.note_count) {
    const SndNote& first = contents.notes.front();
    lines.push_back(prefix + "notes 2\u2013" + std::to_string(contents.note_count) +
                    ": the layout of their records is not known");
    std::string samples =
        prefix + with_thousands(first.data_bytes) + " sample bytes after the note records";
    if (contents.compression == SndCompression::None) {
      samples += ", " + duration(first.data_bytes, contents.rate);
    }
    lines.push_back(samples);
  }
  return lines;
}

}  // namespace sndconv::cli
