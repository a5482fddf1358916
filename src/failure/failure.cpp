/*
 * Supplies the fixed wording for each failure kind and the functions that throw a Failure, with or
 * without a detail.
 */
#include "failure/failure.h"

#include <utility>

namespace sndconv {

const char* Failure::what() const noexcept {
  switch (kind_) {
    case FailureKind::FieldCutShort:
      return "a header cut short";
    case FailureKind::FieldOverflow:
      return "a number too large for its field";
    case FailureKind::TooLong:
      return "too long for a .snd file";
    case FailureKind::NotDecodable:
      return "not a sound file the codec decodes";
    case FailureKind::RateRefused:
      return "a rate the resampler refuses";
    case FailureKind::CodecFailed:
      return "the codec failed";
    case FailureKind::NotSnd:
      return "not a .snd file";
    case FailureKind::RateFieldInvalid:
      return "a rate field no WAV file can have";
    case FailureKind::SndCutShort:
    case FailureKind::SndNotHandled:
    case FailureKind::SndLayout:
      return "a .snd file that cannot be read back";
    case FailureKind::File:
      // Points into this object's own string, so the text lasts only as long as the Failure does;
      // the other branches return literals.
      return detail_.c_str();
  }
  // Covers a value that no case names, since what() is noexcept and must still return a string.
  return "failure";
}

void raise_failure(FailureKind kind) { throw Failure(kind); }

void raise_failure_with(FailureKind kind, std::string detail) {
  throw Failure(kind, std::move(detail));
}

}  // namespace sndconv
