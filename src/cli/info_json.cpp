#include "cli/info_json.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "cli/glyphs.h"
#include "cli/info_line.h"

namespace sndconv::cli {

namespace {

using Json = nlohmann::ordered_json;

// Seconds at the file's rate; a rate of 0 gives no duration, so the field is left out.
void put_duration(Json& object, std::uint64_t samples, int rate) {
  if (rate > 0) object["duration"] = static_cast<double>(samples) / rate;
}

void put_pitch_and_range(Json& object, const SndNote& note) {
  if (note.pitch) object["pitch"] = pitch_name(*note.pitch);
  if (note.range_low && note.range_high) {
    object["range"] = Json::array({pitch_name(*note.range_low), pitch_name(*note.range_high)});
  }
}

std::string_view compression_name(SndCompression compression) {
  return compression == SndCompression::None ? "none" : compression_word(compression);
}

Json newer_sample(const SndContents& contents, const SndNote& note) {
  Json sample = Json::object();
  put_pitch_and_range(sample, note);
  sample["bytes"] = note.data_bytes;
  sample["samples"] = note.length_field;
  // Compressed bytes are not samples: the length in samples gives the time then.
  const bool compressed = contents.compression != SndCompression::None;
  put_duration(sample, compressed ? static_cast<std::uint64_t>(note.length_field) : note.data_bytes,
               contents.rate);
  return sample;
}

}  // namespace

std::string snd_json(std::string_view path, const SndContents& contents) {
  Json object;
  object["file"] = path;
  const bool newer = contents.form == SndForm::Newer;
  object["form"] = newer ? "newer" : "older";
  if (newer) {
    object["sound"] = contents.instrument;
  } else {
    const bool instrument_file = contents.note_count > 1 || contents.instrument != 0;
    object["kind"] = instrument_file ? "instrument file" : "sound file";
    object["instrument"] = contents.instrument;
  }
  // JSON is UTF-8 whatever the locale.
  object["name"] = pc_glyphs(contents.name, Glyphs::Unicode);
  object["rate"] = contents.rate;
  object["compression"] = compression_name(contents.compression);
  if (newer) {
    object["sample_count"] = contents.note_count;
    Json samples = Json::array();
    for (const SndNote& note : contents.notes) samples.push_back(newer_sample(contents, note));
    object["samples"] = samples;
  } else {
    // Only the first note's record is known; the samples are every byte after the records.
    object["note_count"] = contents.note_count;
    const SndNote& first = contents.notes.front();
    Json note = Json::object();
    put_pitch_and_range(note, first);
    note["length_field"] = first.length_field;
    object["notes"] = Json::array({note});
    object["sample_bytes"] = first.data_bytes;
    if (contents.compression == SndCompression::None) {
      put_duration(object, first.data_bytes, contents.rate);
    }
  }
  // A file name need not be UTF-8: what is not shows as U+FFFD, and the line stays JSON.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace sndconv::cli
