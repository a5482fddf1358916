#pragma once
// One file of each kind --info tells apart, for the tests of its text and its JSON.

#include <string>

#include "support/snd_form_bytes.h"

namespace sndconv::cli::test_examples {

struct SndExamples {
  std::string with_pitch;        // this program's form, a pitch set
  std::string instrument;        // the older form's three notes
  std::string compressed;        // the older form, music compression
  std::string newer;             // three samples, one whose length in samples differs
  std::string newer_compressed;  // three samples, speech compression
};

inline SndExamples snd_examples() {
  using test_support::sample_pattern;
  test_support::OlderSnd with_pitch;
  with_pitch.pitch = 0x0D;
  with_pitch.length_field = 5501;
  with_pitch.samples = sample_pattern(5500, 1);
  test_support::OlderSnd instrument = test_support::three_note_instrument();
  instrument.name = "drums";
  instrument.samples = sample_pattern(6000, 2);
  test_support::OlderSnd compressed;
  compressed.compression = 1;
  compressed.length_field = 9000;
  compressed.samples = sample_pattern(3000, 3);
  test_support::NewerSnd newer = test_support::three_sample_snd();
  newer.descriptors[1].samples = 130;
  test_support::NewerSnd newer_compressed = test_support::three_sample_snd();
  newer_compressed.compression = 2;
  newer_compressed.descriptors[0].samples = 22000;
  return {with_pitch.bytes(), instrument.bytes(), compressed.bytes(), newer.bytes(),
          newer_compressed.bytes()};
}

}  // namespace sndconv::cli::test_examples
