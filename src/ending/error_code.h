#pragma once
// The program's failures. Every operation that can fail throws a Failure: the core says what
// went wrong in its own terms (a FailureKind), the dialogue's own devices (its file channels,
// its console) by the numbered code the dialogue shows. Each front end turns them into its
// own words in one place: the dialogue's error reporter (errors/dialogue_code.h) and the
// command line's loop over the files (cli/failure_message.h).

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sndconv {

// A positive number below 256 naming a failure. Codes without a name here still occur
// (the reporter's table knows 51, for instance); they are built with static_cast.
enum class ErrorCode : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

inline int code_number(ErrorCode code) { return static_cast<int>(code); }

// The standard name of a failure ("File not found"), or "Unprintable error" for a code
// that has none.
std::string_view failure_name(ErrorCode code);

// What went wrong, in the terms of the code that found it.
enum class FailureKind {
  DeviceCode,        // the dialogue's own devices: the code the dialogue shows says it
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
// the command line shows them; the dialogue goes by the kind or code alone.
class Failure : public std::exception {
 public:
  explicit Failure(FailureKind kind, std::string detail = {})
      : kind_(kind), detail_(std::move(detail)) {}
  // A failure of the dialogue's own devices, named by its code.
  explicit Failure(ErrorCode code, std::string detail = {})
      : kind_(FailureKind::DeviceCode), code_(code), detail_(std::move(detail)) {}
  FailureKind kind() const { return kind_; }
  // The code of a DeviceCode failure; nothing for the core's kinds.
  std::optional<ErrorCode> device_code() const { return code_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override;

 private:
  FailureKind kind_;
  std::optional<ErrorCode> code_;
  std::string detail_;
};

[[noreturn]] void raise_failure(ErrorCode code);
[[noreturn]] void raise_failure_with(ErrorCode code, std::string detail);
[[noreturn]] void raise_failure(FailureKind kind);
[[noreturn]] void raise_failure_with(FailureKind kind, std::string detail);

}  // namespace sndconv
