#pragma once
// The program's failures. Every operation that can fail throws a Failure carrying its
// ErrorCode; nothing catches it but the error reporter.

#include <cstdint>
#include <exception>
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

// `detail` is a library's or the host's own words on what went wrong, where there are any:
// the command line shows them; the dialogue goes by the code alone.
class Failure : public std::exception {
 public:
  explicit Failure(ErrorCode code, std::string detail = {})
      : code_(code), detail_(std::move(detail)) {}
  ErrorCode code() const { return code_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  std::string detail_;
};

[[noreturn]] void raise_failure(ErrorCode code);
[[noreturn]] void raise_failure_with(ErrorCode code, std::string detail);

}  // namespace sndconv
