#pragma once
// The failures of the work both front ends share. Every operation of the core that can fail
// throws a Failure saying what went wrong in its own terms (a FailureKind). Each front end
// turns it into its own words in one place: the dialogue's error reporter
// (dialogue/report/dialogue_code.h) and the command line's loop over the files
// (cli/failure_message.h). The dialogue's own devices fail with a DeviceFailure of their own
// (dialogue/device_failure/device_failure.h).

#include <exception>
#include <string>
#include <utility>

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
  SndCutShort,       // a .snd file's layout leads past its end (SndFormFailure says where)
  SndNotHandled,     // a .snd file's compression or notes cannot be exported (SndFormFailure)
  SndLayout,         // a .snd file's layout does not add up (SndFormFailure says how)
  File,              // a file of the command line cannot be done; detail: why (FileFailure)
};

// `detail` is a library's or the host's own words on what went wrong, where there are any:
// the command line shows them; the dialogue goes by the kind alone.
class Failure : public std::exception {
 public:
  explicit Failure(FailureKind kind, std::string detail = {})
      : kind_(kind), detail_(std::move(detail)) {}
  FailureKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override;

 private:
  FailureKind kind_;
  std::string detail_;
};

[[noreturn]] void raise_failure(FailureKind kind);
[[noreturn]] void raise_failure_with(FailureKind kind, std::string detail);

}  // namespace sndconv
