/*
 * Finds the standard name of a failure code by searching a constant table, with one fixed text for
 * codes that have no row.
 */
#include "dialogue/device_failure/error_code.h"

#include <array>
#include <utility>

namespace sndconv {

namespace {

// The size has to follow the rows: one row too many does not compile, while one too few leaves a
// pair with code 0 and an empty name. Names must stay string literals, since DeviceFailure::what()
// hands out their data() as a C string.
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
  // Reached by codes made with static_cast, such as 51. This too is a literal, so what() can rely
  // on its closing NUL.
  return "Unprintable error";
}

}  // namespace sndconv
