#pragma once
// The failures of the work both front ends share. Every operation of the core that can fail
// throws a Failure saying what went wrong in its own terms (a FailureKind). Each front end
// turns it into its own words in one place: the dialogue's error reporter
// (dialogue/report/dialogue_code.h) and the command line's loop over the files
// (cli/failure_message.h). The dialogue's own devices fail with a DeviceFailure of their own
// (dialogue/device_failure/device_failure.h).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace sndconv {

// What went wrong, in the terms of the code that found it.
enum class FailureKind {
  FieldCutShort,     // an input's header ends before a field read from it
  FieldOverflow,     // a number does not fit the field it goes into (a .snd header's rate or
                     // length, a 16- or 32-bit integer)
  TooLong,           // more samples than a .snd file holds
  NotDecodable,      // no sound file the codec can decode; detail: the codec's words
  RateRefused,       // the resampler refuses the rates; detail: its words
  CodecFailed,       // the codec failed while decoding, resampling or writing; detail: its words
  NotSnd,            // not a .snd file of either form
  RateFieldInvalid,  // a .snd file's rate field is no rate a WAV file can have; detail: it
  SndCutShort,       // a .snd file's layout leads past its end (SndFormFacts say where)
  SndNotHandled,     // a .snd file's compression or notes cannot be exported (SndFormFacts)
  SndLayout,         // a .snd file's layout does not add up (SndFormFacts say how)
  File,              // a file of the command line cannot be done; detail: why (FileFacts)
};

// Why no decoder takes an input (NotDecodable).
enum class DecodeFault {
  KnownFormat,     // no decoder reads it, though it looks like a format one knows
  UnknownFormat,   // no decoder reads it, and it looks like no format at all
  NothingDecoded,  // a decoder opened it, and no sample came out
  NotInstalled,    // no decoder reads it, and one that might is a plug-in not installed
  NoRate,          // a decoder opened it, and its header gives a rate of 0
};

// What does not add up in a .snd file, or keeps one of its sounds from a WAV file.
enum class SndFault {
  CutShort,            // the fixed part or the note records go past the end (value: file bytes)
  UnknownCompression,  // value: the field
  NoteCount,           // the older form's count of notes is not 1 to 16; value: the field
  NoDescriptors,
  TooManyDescriptors,  // value: the count field, or 256 links followed
  LinkBack,            // a link into the fixed part; value: the link
  LinkOutside,         // a descriptor past the end; value: its offset
  LinkLoop,            // a link to a descriptor already read; value: the link
  LinkIntoDescriptor,  // a link into the middle of one already read; value: the link, limit:
                       // the sample whose descriptor it is (the linking one's own, perhaps)
  CountDisagrees,      // value: the descriptors linked, limit: the count field
  DataOutside,         // value: the data's offset, limit: its length
  DataInHeader,        // data that begin inside the fixed part; value: the data's offset
  DataInDescriptor,    // data over a descriptor; value: the data's offset, limit: the sample
                       // whose descriptor it is
  Compressed,          // not exported: value: the SndCompression
  NotesNotKnown,       // not exported: an instrument file of several notes; value: the count
  TooLongForWav,       // not exported: value: the sample's bytes, limit: the most a WAV holds
};

// What a failure knows beyond its kind and its detail, as the code that found it knows it:
// nothing, or one of these, as its kind says.
struct DecodeFacts {
  DecodeFault fault = DecodeFault::UnknownFormat;
};
struct SndFormFacts {
  SndFault fault = SndFault::CutShort;
  std::size_t sample = 0;   // the 1-based descriptor in link order it is in (0: none in particular)
  std::uint64_t value = 0;  // as the fault says
  std::uint64_t limit = 0;
};
struct FileFacts {
  std::string subject;  // the file the words are about
};
using FailureFacts = std::variant<std::monostate, DecodeFacts, SndFormFacts, FileFacts>;

// `detail` is a library's or the host's own words on what went wrong, where there are any:
// the command line shows them; the dialogue goes by the kind alone.
class Failure : public std::exception {
 public:
  explicit Failure(FailureKind kind, std::string detail = {}, FailureFacts facts = {})
      : kind_(kind), detail_(std::move(detail)), facts_(std::move(facts)) {}
  FailureKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  const FailureFacts& facts() const { return facts_; }
  const char* what() const noexcept override;

 private:
  FailureKind kind_;
  std::string detail_;
  FailureFacts facts_;
};

[[noreturn]] void raise_failure(FailureKind kind);
[[noreturn]] void raise_failure_with(FailureKind kind, std::string detail);

}  // namespace sndconv
