#pragma once
// The numbered codes the dialogue shows for a failure, and their standard names.

#include <cstdint>
#include <string_view>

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

}  // namespace sndconv
