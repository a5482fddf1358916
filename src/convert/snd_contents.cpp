/*
 * Reads a sound file's header into SndContents and turns that into the byte ranges a WAV is made
 * from. read_snd_contents() picks the form from the first 46 bytes; read_older() works out one
 * note from a fixed layout, while read_newer() walks linked descriptors, checking each link before
 * following it and the data's places after the walk. Samples are located, not read. A layout fault
 * is thrown, so a caller gets no half-filled contents; exportable_sounds() then adds an export's
 * stricter conditions.
 */
#include "convert/snd_contents.h"

#include <algorithm>
#include <string_view>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"
#include "convert/snd_header.h"

namespace sndconv {

namespace {

constexpr std::size_t kOlderFixedSize = 16;
constexpr std::size_t kNoteRecordSize = 28;
constexpr std::size_t kMostNotes = 16;
constexpr std::uint64_t kNewerFixedSize = 0x72;
constexpr std::uint64_t kDescriptorSize = 46;
constexpr std::size_t kNewerIdOffset = 0x2C;
constexpr std::string_view kNewerId{"\x1A\x80", 2};
constexpr char kOlderId = '\x1A';
constexpr int kNotSet = 0xFF;

FailureKind kind_of(SndFault fault) {
  switch (fault) {
    case SndFault::CutShort:
    case SndFault::LinkOutside:
    case SndFault::DataOutside:
      return FailureKind::SndCutShort;
    case SndFault::Compressed:
    case SndFault::NotesNotKnown:
    case SndFault::UnknownCompression:
    case SndFault::TooLongForWav:
      return FailureKind::SndNotHandled;
    default:
      return FailureKind::SndLayout;
  }
}

// Up to `size` bytes at `offset`; fewer only at the end.
std::string read_at(SeekableSource& input, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  input.seek(offset);
  bytes.resize(input.read(bytes));
  return bytes;
}

std::uint32_t field(std::string_view bytes, std::size_t offset, std::size_t width) {
  return unsigned_from_bytes(bytes, offset, width);
}

// The bytes must reach `offset`, or substr() throws; both callers check that first. A name with no
// 00h takes the whole field, since find() gives npos.
std::string name_field(std::string_view bytes, std::size_t offset) {
  const std::string_view name = bytes.substr(offset, SndHeader::kNameSize);
  return std::string(name.substr(0, name.find('\0')));
}

std::optional<int> pitch_code(std::string_view bytes, std::size_t offset) {
  const auto code = static_cast<int>(field(bytes, offset, 1));
  if (code == kNotSet) return std::nullopt;
  return code;
}

void read_range(std::string_view bytes, std::size_t offset, SndNote& note) {
  const auto low = static_cast<int>(field(bytes, offset, 1));
  const auto high = static_cast<int>(field(bytes, offset + 1, 1));
  if (low == kNotSet && high == kNotSet) return;
  note.range_low = low;
  note.range_high = high;
}

// Music and speech pass here, so that a compressed file's fields can still be read;
// exportable_sounds() refuses them later. A value of 3 or more fails before the cast, so the enum
// holds none but its named values.
SndCompression compression_of(std::uint32_t value) {
  if (value > static_cast<std::uint32_t>(SndCompression::Speech)) {
    throw SndFormFailure(SndFault::UnknownCompression, 0, value);
  }
  return static_cast<SndCompression>(value);
}

bool is_older_form(std::string_view head) { return !head.empty() && head[0] == kOlderId; }

SndContents read_older(SeekableSource& input, std::uint64_t length) {
  SndContents contents;
  contents.form = SndForm::Older;
  contents.file_bytes = length;
  const std::string head = read_at(input, 0, kOlderFixedSize + kNoteRecordSize);
  // The fields that say what the rest is come first: a damaged header says which is wrong.
  if (head.size() > 1) contents.compression = compression_of(field(head, 1, 1));
  if (head.size() > 2) {
    contents.note_count = field(head, 2, 1);
    if (contents.note_count < 1 || contents.note_count > kMostNotes) {
      throw SndFormFailure(SndFault::NoteCount, 0, contents.note_count);
    }
  }
  // With 3 notes the samples begin at 16 + 28 * 3 = 100. The max() serves a file too short to hold
  // a count, so that CutShort gives 44 as the least length.
  const std::uint64_t data_offset =
      kOlderFixedSize + kNoteRecordSize * std::max<std::size_t>(contents.note_count, 1);
  if (head.size() < kOlderFixedSize + kNoteRecordSize || length < data_offset) {
    throw SndFormFailure(SndFault::CutShort, 0, length, data_offset);
  }
  contents.instrument = static_cast<int>(field(head, 3, 1));
  // The older form's first bytes are the header the copy writes: its name and rate fields.
  contents.name = name_field(head, SndHeader::kNameOffset);
  contents.rate = static_cast<int>(field(head, SndHeader::kRateOffset, 2));
  SndNote note;
  note.pitch = pitch_code(head, kOlderFixedSize);
  read_range(head, kOlderFixedSize + 2, note);
  note.length_field = field(head, kOlderFixedSize + 16, 4);
  note.data_offset = data_offset;
  // All that follows the records goes to the first note, and may be nothing. With several notes
  // note_count stays above notes.size(), by which exportable_sounds() knows that the others were
  // not read.
  note.data_bytes = length - data_offset;
  contents.notes.push_back(note);
  return contents;
}

// The descriptor `link` leads to, refused when it is no place for one.
void check_link(std::uint64_t link, std::size_t sample, std::uint64_t length,
                const std::vector<std::uint64_t>& visited) {
  if (link < kNewerFixedSize) throw SndFormFailure(SndFault::LinkBack, sample, link);
  for (std::size_t i = 0; i < visited.size(); ++i) {
    const std::uint64_t earlier = visited[i];
    if (link == earlier) throw SndFormFailure(SndFault::LinkLoop, sample, link);
    // Two 46-byte spans overlap when each starts before the other ends: with one at 114, a link to
    // 150 fails and one to 160, just behind it, passes.
    if (link < earlier + kDescriptorSize && earlier < link + kDescriptorSize) {
      throw SndFormFailure(SndFault::LinkIntoDescriptor, sample, link, i + 1);
    }
  }
  // The first test keeps the unsigned difference from wrapping to a huge number, which would let a
  // link beyond the end through.
  if (link > length || length - link < kDescriptorSize) {
    throw SndFormFailure(SndFault::LinkOutside, sample, link);
  }
}

SndNote read_descriptor(SeekableSource& input, std::uint64_t offset, std::size_t sample,
                        std::uint64_t length, std::uint64_t& next) {
  const std::string bytes = read_at(input, offset, kDescriptorSize);
  if (bytes.size() < kDescriptorSize) throw SndFormFailure(SndFault::LinkOutside, sample, offset);
  next = field(bytes, 0x00, 4);
  SndNote note;
  note.pitch = pitch_code(bytes, 0x06);
  read_range(bytes, 0x08, note);
  note.data_offset = field(bytes, 0x0A, 4);
  note.data_bytes = field(bytes, 0x0E, 4);
  note.length_field = field(bytes, 0x12, 4);
  // An empty sample's offset points at nothing that is read: it is not checked.
  if (note.data_bytes > 0 &&
      (note.data_offset > length || length - note.data_offset < note.data_bytes)) {
    // With a length of 1000 and an offset of 900, 100 bytes fit and 101 fail. The difference is
    // taken only for an offset within the file, so it cannot wrap.
    throw SndFormFailure(SndFault::DataOutside, sample, note.data_offset, note.data_bytes);
  }
  return note;
}

// No sample's data may lie in the fixed part or over a descriptor: those bytes are fields. An
// empty sample has no data there.
void check_data_places(const std::vector<SndNote>& notes,
                       const std::vector<std::uint64_t>& descriptors) {
  // This needs the whole walk done first, since a sample's data may lie over a descriptor linked
  // later.
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].data_bytes == 0) continue;
    const std::uint64_t start = notes[i].data_offset;
    if (start < kNewerFixedSize) throw SndFormFailure(SndFault::DataInHeader, i + 1, start);
    // Both are 32-bit fields held in 64 bits, so the sum cannot overflow. `end` is one past the
    // data: data from 160 on is clear of a descriptor at 114 to 159, data from 150 is not.
    const std::uint64_t end = start + notes[i].data_bytes;
    for (std::size_t d = 0; d < descriptors.size(); ++d) {
      if (start < descriptors[d] + kDescriptorSize && descriptors[d] < end) {
        throw SndFormFailure(SndFault::DataInDescriptor, i + 1, start, d + 1);
      }
    }
  }
}

SndContents read_newer(SeekableSource& input, std::uint64_t length) {
  SndContents contents;
  contents.form = SndForm::Newer;
  contents.file_bytes = length;
  const std::string head = read_at(input, 0, kNewerFixedSize);
  if (head.size() < kNewerFixedSize) {
    throw SndFormFailure(SndFault::CutShort, 0, length, kNewerFixedSize + kDescriptorSize);
  }
  contents.name = name_field(head, 0);
  contents.note_count = field(head, 0x2E, 2);
  contents.instrument = static_cast<int>(field(head, 0x30, 2));
  contents.compression = compression_of(field(head, 0x42, 2));
  contents.rate = static_cast<int>(field(head, 0x58, 2));
  if (contents.note_count == 0) throw SndFormFailure(SndFault::NoDescriptors, 0, 0);
  if (contents.note_count > kMostDescriptors) {
    throw SndFormFailure(SndFault::TooManyDescriptors, 0, contents.note_count);
  }
  // A whole head has been read, so length is at least 114 and the difference does not wrap. A file
  // of 150 bytes leaves 36 and fails; 160 is the least that passes.
  if (length - kNewerFixedSize < kDescriptorSize) {
    throw SndFormFailure(SndFault::CutShort, 0, length, kNewerFixedSize + kDescriptorSize);
  }
  // Each link is checked against the descriptors already read, so a loop ends at its first
  // repeat and no more than 255 are ever read.
  std::vector<std::uint64_t> visited;
  std::uint64_t offset = kNewerFixedSize;
  for (;;) {
    std::uint64_t next = 0;
    contents.notes.push_back(read_descriptor(input, offset, visited.size() + 1, length, next));
    visited.push_back(offset);
    // The end is looked for before the cap, so a chain of exactly 255 passes while a link out of
    // the 255th fails.
    if (next == 0) break;
    if (visited.size() == kMostDescriptors) {
      throw SndFormFailure(SndFault::TooManyDescriptors, kMostDescriptors + 1,
                           kMostDescriptors + 1);
    }
    // `visited` already holds the present descriptor, so a link to itself is caught as a loop.
    check_link(next, visited.size(), length, visited);
    offset = next;
  }
  // This keeps notes.size() equal to note_count in the newer form, which exportable_sounds()
  // relies on.
  if (visited.size() != contents.note_count) {
    throw SndFormFailure(SndFault::CountDisagrees, 0, visited.size(), contents.note_count);
  }
  check_data_places(contents.notes, visited);
  return contents;
}

}  // namespace

SndFormFailure::SndFormFailure(SndFault fault, std::size_t sample, std::uint64_t value,
                               std::uint64_t limit)
    : Failure(kind_of(fault), std::to_string(value), SndFormFacts{fault, sample, value, limit}) {}

SndContents read_snd_contents(SeekableSource& input) {
  const std::uint64_t length = input.length();
  const std::string head = read_at(input, 0, kNewerIdOffset + kNewerId.size());
  // The older form first: its samples may begin at 2Ch, where the newer form's ID would be,
  // and 1Ah (the older form's ID) begins no name of the newer form's.
  if (is_older_form(head)) return read_older(input, length);
  // The size goes first: fewer than 46 bytes cannot hold the whole ID, and below 44 substr() would
  // throw. An empty file ends as NotSnd.
  if (head.size() == kNewerIdOffset + kNewerId.size() &&
      std::string_view(head).substr(kNewerIdOffset) == kNewerId) {
    return read_newer(input, length);
  }
  raise_failure(FailureKind::NotSnd);
}

// For 1000 bytes of data, 1000 and 1001 agree; 1002 is data_fall_short()'s case, and 999 is
// neither's.
bool length_field_agrees(const SndNote& note) {
  const auto field = static_cast<std::uint64_t>(note.length_field);
  return field == note.data_bytes || field == note.data_bytes + 1;
}

bool data_fall_short(const SndNote& note) {
  return static_cast<std::uint64_t>(note.length_field) > note.data_bytes + 1;
}

bool is_plain_sound_file(const SndContents& contents) {
  return contents.form == SndForm::Older && contents.note_count == 1 &&
         contents.compression == SndCompression::None && contents.instrument == 0;
}

std::vector<SampleRange> exportable_sounds(const SndContents& contents) {
  // The conditions on the file as a whole come before the loop. One sound too long fails the
  // export with no ranges given.
  if (contents.compression != SndCompression::None) {
    throw SndFormFailure(SndFault::Compressed, 0, static_cast<std::uint64_t>(contents.compression));
  }
  if (contents.notes.size() != contents.note_count) {
    throw SndFormFailure(SndFault::NotesNotKnown, 0, contents.note_count);
  }
  if (contents.rate <= 0) {
    raise_failure_with(FailureKind::RateFieldInvalid, std::to_string(contents.rate));
  }
  std::vector<SampleRange> ranges;
  // An empty sample gets a range of 0 bytes, so the ranges match the notes one for one.
  for (std::size_t i = 0; i < contents.notes.size(); ++i) {
    const SndNote& note = contents.notes[i];
    if (note.data_bytes > kMostWavBytes) {
      throw SndFormFailure(SndFault::TooLongForWav, contents.form == SndForm::Newer ? i + 1 : 0,
                           note.data_bytes, kMostWavBytes);
    }
    ranges.push_back({note.data_offset, note.data_bytes, contents.rate});
  }
  return ranges;
}

}  // namespace sndconv
