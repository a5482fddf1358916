// Both forms of DeskMate sound file read from their bytes: the fields, the notes and samples
// in link order, what can be exported, and every layout that does not add up.

#include "convert/snd_contents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "convert/snd_header.h"
#include "convert/sound_to_wav.h"
#include "failure/stop_check.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"
#include "support/wav_data.h"

namespace sndconv {
namespace {

using test_support::Descriptor;
using test_support::MemorySink;
using test_support::MemorySource;
using test_support::NeverStop;
using test_support::NewerSnd;
using test_support::OlderSnd;
using test_support::sample_pattern;

// Throws whatever read_snd_contents throws, which is what the failing cases below catch. The
// source is gone once this returns, so the contents must stand on their own; exporting needs a
// source again.
SndContents contents_of(const std::string& bytes) {
  MemorySource source(bytes);
  return read_snd_contents(source);
}

// A source that counts the bytes read from it.
class CountingSource final : public SeekableSource {
 public:
  explicit CountingSource(std::string bytes) : inner_(std::move(bytes)) {}
  std::uint64_t length() override { return inner_.length(); }
  void close() override {}
  void seek(std::uint64_t position) override { inner_.seek(position); }
  std::uint64_t position() const override { return inner_.position(); }
  std::optional<std::uint64_t> known_length() const override { return inner_.known_length(); }
  // Read straight by the test once the contents are in. Seeks add nothing to it, so a reader that
  // skips over the samples keeps it small.
  std::uint64_t bytes_read = 0;

 protected:
  std::size_t read_some(std::span<char> buffer) override {
    // The count grows by what the inner source gave, not by the size of the buffer, so a large
    // request cut short by the end of the data is not overcounted.
    const std::size_t got = inner_.read(buffer);
    bytes_read += got;
    return got;
  }

 private:
  MemorySource inner_;
};

// This program's own file whose samples begin with the newer form's ID, where that form would
// have it: still this program's file.
TEST(SndForms, SamplesThatLookLikeTheNewerIdAreSamples) {
  // An older header with one note record is 16 + 28 = 44 bytes, so these two bytes land at offset
  // 2Ch of the file.
  const std::string samples = std::string("\x1A\x80", 2) + sample_pattern(100, 4);
  const SndContents contents =
      contents_of(snd_header_bytes("voice", 11000, static_cast<double>(samples.size())) + samples);
  EXPECT_EQ(contents.form, SndForm::Older);
  EXPECT_TRUE(is_plain_sound_file(contents));
  ASSERT_EQ(contents.notes.size(), 1U);
  EXPECT_EQ(contents.notes[0].data_bytes, samples.size());
}

TEST(SndForms, OlderInstrumentFileListsItsHeaderButIsNotExported) {
  OlderSnd snd = test_support::three_note_instrument();
  const SndContents contents = contents_of(snd.bytes());
  EXPECT_EQ(contents.form, SndForm::Older);
  EXPECT_FALSE(is_plain_sound_file(contents));
  EXPECT_EQ(contents.name, "piano");
  EXPECT_EQ(contents.rate, 11000);
  EXPECT_EQ(contents.instrument, 5);
  EXPECT_EQ(contents.note_count, 3U);
  // All three notes are counted in note_count, but notes holds one entry. Code that loops over
  // notes must not take note_count as its size.
  ASSERT_EQ(contents.notes.size(), 1U);  // the first record is the only one understood
  const SndNote& note = contents.notes[0];
  EXPECT_EQ(note.pitch, 0x0D);
  EXPECT_EQ(note.range_low, 0x01);
  EXPECT_EQ(note.range_high, 0x19);
  EXPECT_EQ(note.length_field, 2001);
  EXPECT_EQ(note.data_offset, 16U + 3 * 28);
  // The size is everything after the records, the samples of all the notes together. It is not
  // taken from the length field, which says 2001 here.
  EXPECT_EQ(note.data_bytes, 6000U);
  // Reading the file succeeded above; the refusal comes with the export. The value in the failure
  // is the number of notes the header gives.
  try {
    exportable_sounds(contents);
    ADD_FAILURE() << "exported";
  } catch (const SndFormFailure& failure) {
    EXPECT_EQ(failure.form().fault, SndFault::NotesNotKnown);
    EXPECT_EQ(failure.form().value, 3U);
  }

  // Up to 16 notes: the samples follow all their records.
  snd.notes = 16;
  const SndContents most = contents_of(snd.bytes());
  EXPECT_EQ(most.note_count, 16U);
  // The offset moves with the number of records, 16 + 16 * 28 = 464, while the size of the samples
  // stays as it was.
  EXPECT_EQ(most.notes[0].data_offset, 16U + 16 * 28);
  EXPECT_EQ(most.notes[0].data_bytes, 6000U);

  // One note: its samples follow its record, which is understood.
  snd.notes = 1;
  // With a single note nothing is left unknown: the record ends at 16 + 28 = 44 and the rest of
  // the file is that note's samples.
  const std::vector<SampleRange> one = exportable_sounds(contents_of(snd.bytes()));
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one[0].offset, 44U);
  EXPECT_EQ(one[0].bytes, 6000U);
  EXPECT_EQ(one[0].rate, 11000);
}

TEST(SndForms, NewerFormFollowsTheLinksNotTheFileOrder) {
  const NewerSnd snd = test_support::three_sample_snd();
  const std::string bytes = snd.bytes();
  const SndContents contents = contents_of(bytes);
  EXPECT_EQ(contents.form, SndForm::Newer);
  EXPECT_EQ(contents.name, "drums");
  EXPECT_EQ(contents.rate, 11000);
  EXPECT_EQ(contents.instrument, 7);
  EXPECT_EQ(contents.compression, SndCompression::None);
  ASSERT_EQ(contents.notes.size(), 3U);
  // Link order: 72h, 1A0h, 0E0h.
  EXPECT_EQ(contents.notes[0].pitch, 0x0D);
  EXPECT_EQ(contents.notes[0].range_low, 0x01);
  EXPECT_EQ(contents.notes[0].range_high, 0x19);
  // Pitch and range are optional, so a sample without them can be told from one whose value is 0.
  EXPECT_FALSE(contents.notes[1].pitch);
  EXPECT_FALSE(contents.notes[1].range_low);
  EXPECT_EQ(contents.notes[2].pitch, 0x04);
  EXPECT_EQ(contents.notes[2].data_bytes, 11000U);

  // One source serves all three exports, so export_wav has to go to the start of its own range and
  // cannot carry on from where the last one stopped.
  MemorySource source(bytes);
  NeverStop go_on;
  const std::vector<SampleRange> sounds = exportable_sounds(contents);
  ASSERT_EQ(sounds.size(), 3U);
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    MemorySink sink;
    const JobResult result = export_wav(source, sounds[i], sink, go_on);
    const auto wav = test_support::read_wav_data(sink.bytes);
    ASSERT_TRUE(wav.has_value()) << i;
    EXPECT_EQ(wav->rate, 11000);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bits, 8);
    // The builder's descriptors stand in link order, so the same index serves for the sound
    // exported and the data it must hold.
    EXPECT_EQ(wav->samples, snd.descriptors[i].data) << i;
    // The result counts the sample bytes alone, without the WAV header written before them.
    EXPECT_EQ(result.sample_bytes, snd.descriptors[i].data.size());
  }
}

TEST(SndForms, OneDescriptorIsReadWithoutReadingTheSamples) {
  NewerSnd snd;
  snd.rate = 22000;
  // The one descriptor is 46 bytes from 72h, so it ends at A0h, just where its data begin. A link
  // of 0 ends the chain.
  snd.descriptors = {{0x72, 0, 0x30, 0xFF, 0xFF, 0xA0, sample_pattern(1 << 20, 5)}};
  CountingSource source(snd.bytes());
  const SndContents contents = read_snd_contents(source);
  // The fixed part and the descriptor take 160 bytes together. The bound leaves room for some
  // reading ahead, but reading the samples would count over a million.
  EXPECT_LT(source.bytes_read, 1024U);
  ASSERT_EQ(contents.notes.size(), 1U);
  EXPECT_EQ(contents.notes[0].data_offset, 0xA0U);
  EXPECT_EQ(contents.notes[0].data_bytes, 1U << 20);
  EXPECT_EQ(exportable_sounds(contents).size(), 1U);
}

// The length fields are shown as they are, and the samples exported are the bytes.
TEST(SndForms, NewerLengthFieldsAreKeptApart) {
  NewerSnd snd;
  // The -1 leaves the stated data size to the builder, which gives the true 100. The 250 goes into
  // the separate length field, and disagreeing with the data there does not fail the file.
  snd.descriptors = {{0x72, 0, 0xFF, 0xFF, 0xFF, 0xA0, sample_pattern(100, 6), -1, 250}};
  const SndContents contents = contents_of(snd.bytes());
  EXPECT_EQ(contents.notes[0].data_bytes, 100U);
  EXPECT_EQ(contents.notes[0].length_field, 250);
}

TEST(SndForms, CompressedFilesAreReadButNotExported) {
  OlderSnd older;
  older.compression = 1;
  older.samples = "compressed bytes";
  NewerSnd newer = test_support::three_sample_snd();
  newer.compression = 2;
  // Codes 1 and 2 are known kinds of compression, so the file can be read and described. An
  // unknown code such as 3 already fails the reading, as broken_cases shows.
  const std::pair<std::string, SndCompression> cases[] = {
      {older.bytes(), SndCompression::Music},
      {newer.bytes(), SndCompression::Speech},
  };
  for (const auto& [bytes, compression] : cases) {
    const SndContents contents = contents_of(bytes);
    EXPECT_EQ(contents.compression, compression);
    try {
      exportable_sounds(contents);
      ADD_FAILURE() << "exported";
    } catch (const SndFormFailure& failure) {
      EXPECT_EQ(failure.form().fault, SndFault::Compressed);
      // The failure carries the compression code itself, so a message can name the kind.
      EXPECT_EQ(failure.form().value, static_cast<std::uint64_t>(compression));
    }
  }
}

TEST(SndForms, ARateOfZeroIsShownButNotExported) {
  NewerSnd snd = test_support::three_sample_snd();
  snd.rate = 0;
  const SndContents contents = contents_of(snd.bytes());
  EXPECT_EQ(contents.rate, 0);
  try {
    exportable_sounds(contents);
    ADD_FAILURE() << "exported";
  } catch (const Failure& failure) {
    // This is reported as a bad rate field, with the field's value as text, and not as a fault of
    // the layout. It is therefore caught as the general Failure.
    EXPECT_EQ(failure.kind(), FailureKind::RateFieldInvalid);
    EXPECT_EQ(failure.detail(), "0");
  }
}

TEST(SndForms, BytesOfNeitherFormAreNoSoundFile) {
  for (const std::string bytes : {"", "hello", "\x1B\x00\x01", "a name that is long enough"}) {
    try {
      contents_of(bytes);
      ADD_FAILURE() << "read: " << bytes;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::NotSnd) << bytes;
      // No form was recognised, so there are no facts about one to carry. A file of just 1Ah 00h
      // is different: it is taken for the older form and fails as cut short.
      EXPECT_FALSE(std::holds_alternative<SndFormFacts>(failure.facts()));
    }
  }
}

// The older form's rate and length field are unsigned: 40,000 Hz is no negative rate.
TEST(SndForms, OlderFieldsAreUnsigned) {
  OlderSnd snd;
  // Taken as a signed 16-bit number, 40000 would come out as -25536.
  snd.rate = 40000;
  snd.length_field = -1;  // FFFFFFFFh
  snd.samples = sample_pattern(100, 8);
  const SndContents contents = contents_of(snd.bytes());
  EXPECT_EQ(contents.rate, 40000);
  EXPECT_EQ(contents.notes[0].length_field, 0xFFFFFFFFLL);
  // The length field claims over four thousand million while 100 bytes are there. That does not
  // stop the export, which goes by the bytes.
  ASSERT_EQ(exportable_sounds(contents).size(), 1U);
  EXPECT_EQ(exportable_sounds(contents)[0].rate, 40000);
}

// This program's files say one byte more than they hold; a field that says more than that
// tells of samples lost, one that says less of none.
TEST(SndForms, LengthFieldsAgreeWithinTheOneByteThisProgramAdds) {
  // The two answers are never both true, but both can be false. For 5000 bytes, 5000 and 5001
  // agree, 5002 falls short, and 4999 does neither.
  struct Case {
    std::int64_t field;
    std::uint64_t bytes;
    bool agrees;
    bool falls_short;
  };
  const Case cases[] = {
      {5001, 5000, true, false},  {5000, 5000, true, false}, {5002, 5000, false, true},
      {4999, 5000, false, false}, {0, 0, true, false},       {0xFFFFFFFF, 0, false, true},
  };
  for (const Case& c : cases) {
    SndNote note;
    note.length_field = c.field;
    note.data_bytes = c.bytes;
    EXPECT_EQ(length_field_agrees(note), c.agrees) << c.field << " " << c.bytes;
    EXPECT_EQ(data_fall_short(note), c.falls_short) << c.field << " " << c.bytes;
  }
}

// A WAV file's sizes are 32 bits: a sound too long for them is refused, not wrapped.
TEST(SndForms, ASoundTooLongForAWavIsNotExported) {
  for (const SndForm form : {SndForm::Older, SndForm::Newer}) {
    // The contents are filled in by hand, since a real file of this size would need 4 GB of
    // samples.
    SndContents contents;
    contents.form = form;
    contents.rate = 11000;
    contents.note_count = 2;
    contents.notes = {SndNote{}, SndNote{}};
    contents.notes[0].data_bytes = kMostWavBytes;
    contents.notes[1].data_bytes = kMostWavBytes + 1;
    // An older file with two notes would be refused for its unknown notes before its size
    // mattered. Dropping the first leaves the one that is too long.
    if (form == SndForm::Older) {  // one note only
      contents.notes.erase(contents.notes.begin());
      contents.note_count = 1;
    }
    try {
      exportable_sounds(contents);
      ADD_FAILURE() << "exported";
    } catch (const SndFormFailure& failure) {
      EXPECT_EQ(failure.form().fault, SndFault::TooLongForWav);
      // Samples of the newer form are numbered from 1 in link order, so the second is 2. The older
      // form gives 0, for the file as a whole.
      EXPECT_EQ(failure.form().sample, form == SndForm::Newer ? 2U : 0U);
      EXPECT_EQ(failure.form().value, kMostWavBytes + 1);
      // Written out in numbers, so the reported limit is held to 4,294,967,252 and not merely to
      // whatever kMostWavBytes happens to be.
      EXPECT_EQ(failure.form().limit, 0xFFFFFFFFULL - 43);
    }
    // Exactly the limit is still allowed. In the newer form both notes are now that long, so the
    // limit holds for one sound at a time and not for their sum.
    contents.notes.back().data_bytes = kMostWavBytes;
    EXPECT_EQ(exportable_sounds(contents).size(), contents.notes.size());
  }
}

// A chain of `count` descriptors one after another, each with a byte of data at the end.
NewerSnd chain_of(int count) {
  NewerSnd snd;
  // The data start after the last descriptor: for two, at 72h + 92 = CEh. All the descriptors
  // point at that same byte, so samples that share data are accepted.
  const std::uint32_t data_at = 0x72 + 46U * static_cast<std::uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t at = 0x72 + 46U * static_cast<std::uint32_t>(i);
    snd.descriptors.push_back(
        {at, i + 1 < count ? at + 46 : 0, 0xFF, 0xFF, 0xFF, data_at, std::string(1, 'd')});
  }
  return snd;
}

// The sample is the number, from 1 in link order, of the descriptor at fault, or 0 when the fault
// belongs to the whole file. The value is what was found there, such as a link, a count or the
// file's length.
struct BrokenCase {
  const char* what;
  std::string bytes;
  SndFault fault;
  std::size_t sample;
  std::uint64_t value;
  // Compared only where a case gives it, so a case without one says nothing about the limit
  // reported.
  std::optional<std::uint64_t> limit = std::nullopt;
};

std::vector<BrokenCase> broken_cases() {
  std::vector<BrokenCase> cases;
  // Starts from a fresh valid file each time, so the one change made is the only fault and the
  // expected failure cannot come from something else.
  const auto with = [](auto change) {
    NewerSnd snd = test_support::three_sample_snd();
    change(snd);
    return snd.bytes();
  };
  cases.push_back(
      {"fixed part cut short", with([](NewerSnd&) {}).substr(0, 100), SndFault::CutShort, 0, 100});
  // The file is 159 bytes long. The fixed part is whole, but a first descriptor would need to
  // reach byte 160.
  cases.push_back({"no room for a descriptor", with([](NewerSnd&) {}).substr(0, 0x72 + 45),
                   SndFault::CutShort, 0, 0x72 + 45});
  cases.push_back({"unknown compression", with([](NewerSnd& s) { s.compression = 3; }),
                   SndFault::UnknownCompression, 0, 3});
  cases.push_back(
      {"count 0", with([](NewerSnd& s) { s.count = 0; }), SndFault::NoDescriptors, 0, 0});
  cases.push_back({"count 256", with([](NewerSnd& s) { s.count = 256; }),
                   SndFault::TooManyDescriptors, 0, 256});
  cases.push_back({"count 65535", with([](NewerSnd& s) { s.count = 65535; }),
                   SndFault::TooManyDescriptors, 0, 65535});
  cases.push_back({"link into the fixed part",
                   with([](NewerSnd& s) { s.descriptors[1].next = 0x2C; }), SndFault::LinkBack, 2,
                   0x2C});
  cases.push_back({"link past the end", with([](NewerSnd& s) { s.descriptors[0].next = 0x10000; }),
                   SndFault::LinkOutside, 1, 0x10000});
  // The file ends where the third sample's data do, at 500h + 11000. The link is inside it, but 20
  // bytes are too few for a descriptor's 46.
  cases.push_back({"link to the last bytes",
                   with([](NewerSnd& s) { s.descriptors[2].next = 0x500 + 11000 - 20; }),
                   SndFault::LinkOutside, 3, 0x500 + 11000 - 20});
  // In 32 bits, FFFFFFFFh + 46 wraps to 45, which would pass for a descriptor inside the file. The
  // end has to be worked out in a wider type.
  cases.push_back({"link to the largest offset",
                   with([](NewerSnd& s) { s.descriptors[0].next = 0xFFFFFFFF; }),
                   SndFault::LinkOutside, 1, 0xFFFFFFFF});
  cases.push_back({"a loop", with([](NewerSnd& s) { s.descriptors[2].next = 0x72; }),
                   SndFault::LinkLoop, 3, 0x72});
  cases.push_back({"a link to itself", with([](NewerSnd& s) { s.descriptors[1].next = 0x1A0; }),
                   SndFault::LinkLoop, 2, 0x1A0});
  cases.push_back({"a link into a descriptor",
                   with([](NewerSnd& s) { s.descriptors[2].next = 0x72 + 10; }),
                   SndFault::LinkIntoDescriptor, 3, 0x72 + 10});
  // A descriptor at 1A0h - 45 = 173h would take up the bytes to 1A0h, sharing one byte with the
  // descriptor there. Comparing the starts alone would miss it.
  cases.push_back({"a link overlapping a descriptor's start",
                   with([](NewerSnd& s) { s.descriptors[1].next = 0x1A0 - 45; }),
                   SndFault::LinkIntoDescriptor, 2, 0x1A0 - 45});
  // The value is the number of descriptors linked, 3, whether the count field says fewer or more.
  cases.push_back({"more linked than counted", with([](NewerSnd& s) { s.count = 2; }),
                   SndFault::CountDisagrees, 0, 3});
  cases.push_back({"fewer linked than counted", with([](NewerSnd& s) { s.count = 4; }),
                   SndFault::CountDisagrees, 0, 3});
  // The data are cleared so that no bytes stand at that offset, and the length is set by hand. It
  // must not be 0, because the offset of an empty sample is not checked.
  cases.push_back({"data offset past the end", with([](NewerSnd& s) {
                     s.descriptors[1].data_at = 0x10000;
                     s.descriptors[1].data.clear();
                     s.descriptors[1].data_bytes = 1;
                   }),
                   SndFault::DataOutside, 2, 0x10000});
  // One byte more than the 11000 left in the file. The value reported is the data's offset, not
  // the length.
  cases.push_back({"data length past the end",
                   with([](NewerSnd& s) { s.descriptors[2].data_bytes = 11001; }),
                   SndFault::DataOutside, 3, 0x500});
  // In 32 bits, 200h + FFFFFFFFh wraps to 1FFh, which would look like an end inside the file.
  cases.push_back({"largest data length",
                   with([](NewerSnd& s) { s.descriptors[0].data_bytes = 0xFFFFFFFF; }),
                   SndFault::DataOutside, 1, 0x200});
  // The limit here is the number of the descriptor that was hit, in this case the linking one
  // itself.
  cases.push_back({"a link into its own descriptor",
                   with([](NewerSnd& s) { s.descriptors[1].next = 0x1A0 + 10; }),
                   SndFault::LinkIntoDescriptor, 2, 0x1A0 + 10, 2});
  cases.push_back({"data in the fixed part", with([](NewerSnd& s) {
                     s.descriptors[0].data_at = 0x60;
                     s.descriptors[0].data.clear();
                     s.descriptors[0].data_bytes = 4;
                   }),
                   SndFault::DataInHeader, 1, 0x60});
  cases.push_back({"data in a descriptor", with([](NewerSnd& s) {
                     s.descriptors[2].data_at = 0x72 + 4;
                     s.descriptors[2].data.clear();
                     s.descriptors[2].data_bytes = 10;
                   }),
                   SndFault::DataInDescriptor, 3, 0x72 + 4, 1});
  // The data start on free bytes at 190h but run to 2BCh, across the descriptor at 1A0h. That one
  // comes later in the chain than the sample, so checking against only the descriptors met so far
  // would miss it.
  cases.push_back({"data that run into a descriptor", with([](NewerSnd& s) {
                     s.descriptors[0].data_at = 0x190;
                     s.descriptors[0].data.clear();
                     s.descriptors[0].data_bytes = 300;
                   }),
                   SndFault::DataInDescriptor, 1, 0x190, 2});
  NewerSnd endless = chain_of(256);
  // The count field is set to the most allowed, so the count check passes and following the links
  // has to stop at the 256th by itself.
  endless.count = 255;
  cases.push_back({"256 linked", endless.bytes(), SndFault::TooManyDescriptors, 256, 256});
  OlderSnd older;
  older.notes = 3;
  // The first record is whole, but three notes need 16 + 3 * 28 = 100 bytes and 72 are there.
  cases.push_back({"older note records cut short", older.bytes().substr(0, 16 + 2 * 28),
                   SndFault::CutShort, 0, 16 + 2 * 28});
  cases.push_back(
      {"older header cut short", older.bytes().substr(0, 20), SndFault::CutShort, 0, 20});
  // The string needs its length given, or it would end before the zero byte. The limit is 44, the
  // smallest header with one note, as the file is too short to tell its note count.
  cases.push_back(
      {"older form of two bytes", std::string("\x1A\x00", 2), SndFault::CutShort, 0, 2, 44});
  const auto older_with = [](auto change) {
    OlderSnd snd;
    snd.samples = "samples";
    change(snd);
    return snd.bytes();
  };
  cases.push_back({"older form, no notes", older_with([](OlderSnd& s) { s.notes = 0; }),
                   SndFault::NoteCount, 0, 0});
  cases.push_back({"older form, 17 notes", older_with([](OlderSnd& s) { s.notes = 17; }),
                   SndFault::NoteCount, 0, 17});
  cases.push_back({"older form, 255 notes", older_with([](OlderSnd& s) { s.notes = 255; }),
                   SndFault::NoteCount, 0, 255});
  cases.push_back({"older form, compression 3", older_with([](OlderSnd& s) { s.compression = 3; }),
                   SndFault::UnknownCompression, 0, 3});
  cases.push_back({"older form, compression 255",
                   older_with([](OlderSnd& s) { s.compression = 255; }),
                   SndFault::UnknownCompression, 0, 255});
  // Here the note count would be 1Ah too, which is over 16, so this also fixes the order: the
  // compression is checked before the number of notes.
  cases.push_back(
      {"a run of 1Ah", std::string(200, '\x1A'), SndFault::UnknownCompression, 0, 0x1A});
  return cases;
}

// An empty sample's offset points at nothing that is read: in the fixed part, over a
// descriptor or past the end, the file is read all the same. (With data, each is refused
// above.)
TEST(SndForms, AnEmptySamplesOffsetIsNotChecked) {
  for (const std::uint32_t offset : {0U, 0x72U + 4, 0x10000U}) {
    NewerSnd snd = test_support::three_sample_snd();
    snd.descriptors[1].data_at = offset;
    snd.descriptors[1].data.clear();
    snd.descriptors[1].data_bytes = 0;
    const SndContents contents = contents_of(snd.bytes());
    ASSERT_EQ(contents.notes.size(), 3U) << offset;
    EXPECT_EQ(contents.notes[1].data_bytes, 0U) << offset;
    // The sample after the empty one keeps its data, so the empty one does not end the chain.
    EXPECT_EQ(contents.notes[2].data_bytes, 11000U) << offset;
  }
}

TEST(SndForms, LayoutsThatDoNotAddUpFailTheFile) {
  for (const BrokenCase& c : broken_cases()) {
    try {
      contents_of(c.bytes);
      ADD_FAILURE() << c.what << ": read";
    } catch (const SndFormFailure& failure) {
      // A plain Failure is not caught here and would fail the test, so a broken layout must not be
      // reported as a file of neither form.
      EXPECT_EQ(failure.form().fault, c.fault) << c.what;
      EXPECT_EQ(failure.form().sample, c.sample) << c.what;
      EXPECT_EQ(failure.form().value, c.value) << c.what;
      if (c.limit) {
        EXPECT_EQ(failure.form().limit, *c.limit) << c.what;
      }
    }
  }
  // The most there may be are all read.
  const SndContents most = contents_of(chain_of(255).bytes());
  EXPECT_EQ(most.notes.size(), 255U);
  EXPECT_EQ(most.notes.back().data_bytes, 1U);
}

}  // namespace
}  // namespace sndconv
