/*
 * Gives failures their words and throws them. A failure that carries a code is named from the
 * table, while one of the core's kinds gets its words from the switch in what(). The raise
 * functions are the throwing side: they take a code or a kind, with or without a detail, and never
 * return.
 */
#include "ending/error_code.h"

#include <array>
#include <utility>

namespace sndconv {

namespace {

// The count must equal the number of entries: a larger one would add entries of code 0 with an
// empty name, which failure_name would then find for code 0.
constexpr std::array<std::pair<ErrorCode, std::string_view>, 24> kFailureNames{{
    {ErrorCode::IllegalFunctionCall, "Illegal function call"},
    {ErrorCode::Overflow, "Overflow"},
    {ErrorCode::OutOfMemory, "Out of memory"},
    {ErrorCode::OutOfStringSpace, "Out of string space"},
    {ErrorCode::StringFormulaTooComplex, "String formula too complex"},
    {ErrorCode::DeviceTimeout, "Device timeout"},
    {ErrorCode::DeviceFault, "Device fault"},
    {ErrorCode::OutOfPaper, "Out of paper"},
    {ErrorCode::BadFileNameOrNumber, "Bad file name or number"},
    {ErrorCode::FileNotFound, "File not found"},
    {ErrorCode::BadFileMode, "Bad file mode"},
    {ErrorCode::FileAlreadyOpen, "File already open"},
    {ErrorCode::DeviceIoError, "Device I/O error"},
    {ErrorCode::DiskFull, "Disk full"},
    {ErrorCode::InputPastEndOfFile, "Input past end of file"},
    {ErrorCode::BadRecordNumber, "Bad record number"},
    {ErrorCode::BadFileName, "Bad file name"},
    {ErrorCode::TooManyFiles, "Too many files"},
    {ErrorCode::DeviceUnavailable, "Device unavailable"},
    {ErrorCode::PermissionDenied, "Permission denied"},
    {ErrorCode::DiskNotReady, "Disk not ready"},
    {ErrorCode::DiskMediaError, "Disk-media error"},
    {ErrorCode::PathFileAccessError, "Path/File access error"},
    {ErrorCode::PathNotFound, "Path not found"},
}};

}  // namespace

std::string_view failure_name(ErrorCode code) {
  for (const auto& [known, name] : kFailureNames) {
    if (known == code) return name;
  }
  // Reached by codes made with a cast, such as 51, which the enum does not name.
  return "Unprintable error";
}

const char* Failure::what() const noexcept {
  // data() serves as a C string only because each name is a whole literal with its ending null; a
  // view of part of a string would run on past its end.
  if (code_) return failure_name(*code_).data();
  // Without a default label, a compiler that checks switches over enums can point out a kind added
  // without words.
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
      // The pointer belongs to this Failure and lasts no longer than it does. The detail is the
      // whole message here; for the other kinds what() leaves it out.
      return detail_.c_str();
    // A failure with a code has returned above, so this is left for one built from the kind alone.
    case FailureKind::DeviceCode:
      break;
  }
  return "failure";
}

void raise_failure(ErrorCode code) { throw Failure(code); }

void raise_failure_with(ErrorCode code, std::string detail) {
  throw Failure(code, std::move(detail));
}

void raise_failure(FailureKind kind) { throw Failure(kind); }

void raise_failure_with(FailureKind kind, std::string detail) {
  throw Failure(kind, std::move(detail));
}

}  // namespace sndconv
