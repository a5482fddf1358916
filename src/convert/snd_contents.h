#pragma once
// The two forms of DeskMate sound file, read from any seekable source without holding it in
// memory. Every field is distrusted: what does not add up fails the file (SndFormFailure),
// whatever the bytes.
//
// The older form: a 16-byte fixed part, then 28-byte note records, then the samples.
//   offset size  field
//        0    1  1Ah
//        1    1  compression: 0 none, 1 music, 2 speech
//        2    1  the number of notes: 1 for a sound file, up to 16 for an instrument file
//        3    1  the instrument number: 0 for a sound file
//        4   10  the name, padded with 00h
//       14    2  the rate, unsigned 16 bits
//       16   28  the first note: pitch at +0, range at +2 and +3, length field at +16 (unsigned
//                32 bits; this program writes the sample bytes and one more); the layout of
//                any further record is not known
// A file whose first byte is 1Ah is taken for this form (1Ah begins no name of the newer
// form's), and a field out of range fails it.
//
// The newer form: a 114-byte fixed part, then 46-byte sample descriptors linked by file offsets.
//   offset size  field
//      00h   10  the name, ending at a 00h
//      2Ch    2  1Ah 80h
//      2Eh    2  the number of descriptors
//      30h    2  the sound (instrument) number
//      42h    2  compression: 0 none, 1 music, 2 speech
//      58h    2  the rate, unsigned 16 bits
//      72h       the first descriptor
//   A descriptor: +00h dword the next one's offset (0 for the last), +06h the pitch,
//   +08h the range (lower, upper), +0Ah dword the data's offset, +0Eh dword its length in
//   bytes, +12h dword its uncompressed length in samples.
// Pitch codes run 01h (A1) to 3Fh; FFh is a pitch not set, FFh FFh a range not set.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "failure/failure.h"

namespace sndconv {

class SeekableSource;

enum class SndForm { Older, Newer };

// The compression field's values: the sound program's own methods, which are not public.
enum class SndCompression { None = 0, Music = 1, Speech = 2 };

struct SndNote {
  std::optional<int> pitch;                  // the pitch code; nothing when not set
  std::optional<int> range_low, range_high;  // the range's codes; nothing when not set
  std::uint64_t data_offset = 0;
  std::uint64_t data_bytes = 0;  // the bytes of data in the file
  // The older form's length field (this program writes the sample count + 1); the newer
  // form's uncompressed length in samples. Both unsigned 32 bits.
  std::int64_t length_field = 0;
};

struct SndContents {
  SndForm form = SndForm::Older;
  std::string name;  // up to its first 00h, PC character set codes
  int rate = 0;
  SndCompression compression = SndCompression::None;
  int instrument = 0;          // the older form's instrument number, the newer form's sound number
  std::size_t note_count = 0;  // the header's count of notes or descriptors
  // Each note or sample that can be read: the newer form's in the order of their links; the
  // older form's first only, its data all the bytes after the note records.
  std::vector<SndNote> notes;
  std::uint64_t file_bytes = 0;
};

// A sound file's layout that does not add up.
// A Failure of the kind its fault calls for, the fault in its SndFormFacts.
class SndFormFailure : public Failure {
 public:
  // `sample` is the 1-based descriptor in link order the fault is in (0: none in particular).
  SndFormFailure(SndFault fault, std::size_t sample, std::uint64_t value, std::uint64_t limit = 0);
  const SndFormFacts& form() const { return std::get<SndFormFacts>(facts()); }
};

inline constexpr std::size_t kMostDescriptors = 255;
// The most sample bytes exported as a WAV file: 4 GiB less its 44-byte header, so that the
// file, and each 32-bit size in it, stays within 32 bits.
inline constexpr std::uint64_t kMostWavBytes = 0xFFFFFFFFULL - 43;

// The contents of either form; NotSnd for a file of neither.
SndContents read_snd_contents(SeekableSource& input);

// The older form's file that this program writes: one note, no compression, instrument 0.
bool is_plain_sound_file(const SndContents& contents);

// The older form's length field says the note's bytes, or (as this program writes it) one
// more.
bool length_field_agrees(const SndNote& note);
// The older form's data end before its length field says, by more than that one byte.
bool data_fall_short(const SndNote& note);

// Where a sound's samples are, and their rate: what a WAV is made of.
struct SampleRange {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  int rate = 0;
};

// Every sound of the file as 8-bit samples: the older form's one (an instrument file of one
// note too), the newer form's in link order. Compressed: SndFormFailure Compressed; several
// older notes: NotesNotKnown; a sound beyond kMostWavBytes: TooLongForWav; a rate no WAV can
// have: RateFieldInvalid with the rate.
std::vector<SampleRange> exportable_sounds(const SndContents& contents);

}  // namespace sndconv
