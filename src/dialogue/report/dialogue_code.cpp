/*
 * Folds the core's failure kinds into the fewer numbered codes of the dialogue, so that
 * ErrorReporter has to deal with codes alone.
 */
#include "dialogue/report/dialogue_code.h"

namespace sndconv {

ErrorCode dialogue_code(const Failure& failure) {
  switch (failure.kind()) {
    case FailureKind::FieldCutShort:
    case FailureKind::RateRefused:
    case FailureKind::RateFieldInvalid:
      return ErrorCode::IllegalFunctionCall;
    case FailureKind::FieldOverflow:
    case FailureKind::TooLong:
      return ErrorCode::Overflow;
    case FailureKind::NotDecodable:
    case FailureKind::NotSnd:
    case FailureKind::SndNotHandled:
      return ErrorCode::BadFileMode;
    case FailureKind::SndCutShort:
      return ErrorCode::InputPastEndOfFile;
    case FailureKind::SndLayout:
      return ErrorCode::BadRecordNumber;
    // These kinds leave the switch and share DeviceIoError below. Having no default label lets a
    // compiler warn when a new kind has no case.
    case FailureKind::CodecFailed:
    case FailureKind::File:
      break;
  }
  return ErrorCode::DeviceIoError;
}

}  // namespace sndconv
