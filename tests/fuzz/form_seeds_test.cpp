// The command line target's seeds of both DeskMate sound forms, made from the forms' tables by
// the tests' own layout of them: small, so that the fuzzer mutates the fields rather than the
// samples. The committed files are checked against what is made here; with
// SNDCONV_WRITE_SEEDS=1 in the environment they are written anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "support/snd_form_bytes.h"
#include "support/whole_file.h"

namespace sndconv::fuzz {
namespace {

using test_support::Descriptor;
using test_support::NewerSnd;
using test_support::OlderSnd;
using test_support::sample_pattern;

NewerSnd newer_three() {
  NewerSnd snd;
  snd.descriptors = {
      {0x72, 0x110, 0x0D, 0x01, 0x19, 0x140, sample_pattern(40, 1)},
      {0x110, 0xA0, 0xFF, 0xFF, 0xFF, 0x168, sample_pattern(20, 2)},
      {0xA0, 0, 0x04, 0xFF, 0xFF, 0xD0, sample_pattern(30, 3)},
  };
  return snd;
}

std::vector<std::pair<std::string, std::string>> form_seeds() {
  NewerSnd one;
  one.descriptors = {{0x72, 0, 0x25, 0xFF, 0xFF, 0xA0, sample_pattern(64, 4)}};
  NewerSnd speech = newer_three();
  speech.compression = 2;
  speech.descriptors[0].samples = 400;
  NewerSnd loop = newer_three();
  loop.descriptors[2].next = 0x72;
  NewerSnd outside = newer_three();
  outside.descriptors[1].data_bytes = 4000;
  OlderSnd instrument = test_support::three_note_instrument();
  instrument.name = "drums";
  instrument.length_field = 21;
  instrument.samples = sample_pattern(60, 5);
  OlderSnd music;
  music.compression = 1;
  music.samples = sample_pattern(24, 6);
  OlderSnd one_note = instrument;
  one_note.notes = 1;
  return {
      {"newer-one-sample", one.bytes()},
      {"newer-three-samples", newer_three().bytes()},
      {"newer-speech", speech.bytes()},
      {"newer-link-loop", loop.bytes()},
      {"newer-data-outside", outside.bytes()},
      {"older-instrument-3-notes", instrument.bytes()},
      {"older-instrument-1-note", one_note.bytes()},
      {"older-music", music.bytes()},
  };
}

TEST(FormSeeds, CommittedSeedsAreTheFormsAsLaidOut) {
  const auto dir = inputs_directory("corpus", "command_line");
  const char* write = std::getenv("SNDCONV_WRITE_SEEDS");
  for (const auto& [name, bytes] : form_seeds()) {
    if (write != nullptr && std::string(write) == "1") test_support::write_file(dir / name, bytes);
    EXPECT_EQ(test_support::read_file_if_present(dir / name), bytes) << name;
  }
}

}  // namespace
}  // namespace sndconv::fuzz
