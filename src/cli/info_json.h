#pragma once
// --info --format=json: a DeskMate sound file as one JSON object on one line, for scripts.
// Its fields are named as the words of the text lines (rate, length_field, sample_bytes,
// duration...), its numbers whole and ungrouped, the name in the PC's glyphs as UTF-8:
//   {"file":"voice.snd","form":"older","kind":"sound file","instrument":0,"name":"voice",
//    "rate":22000,"compression":"none","note_count":1,"notes":[{"length_field":79641}],
//    "sample_bytes":79640,"duration":3.62}
// The newer form has "sound", "sample_count" and "samples" (each with its "bytes",
// "samples" and "duration") in place of the older form's instrument and notes.

#include <string>
#include <string_view>

#include "convert/snd_contents.h"

namespace sndconv::cli {

std::string snd_json(std::string_view path, const SndContents& contents);

}  // namespace sndconv::cli
