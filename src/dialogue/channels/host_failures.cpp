#include "dialogue/channels/host_failures.h"

namespace sndconv {

using platform::HostCondition;

std::optional<ErrorCode> hardware_failure_code(HostCondition condition) {
  switch (condition) {
    case HostCondition::Busy:
    case HostCondition::ReadOnlyFileSystem:
      return ErrorCode::PermissionDenied;
    case HostCondition::NoDevice:
      return ErrorCode::DeviceUnavailable;
    case HostCondition::NoMedium:
      return ErrorCode::DiskNotReady;
    case HostCondition::WrongMedium:
      return ErrorCode::DiskMediaError;
    case HostCondition::InputOutputError:
      return ErrorCode::DeviceIoError;
    case HostCondition::NameUnusable:
      return ErrorCode::BadFileName;
    default:
      return std::nullopt;
  }
}

ErrorCode transfer_failure_code(HostCondition condition, bool device) {
  if (device) return ErrorCode::DeviceIoError;
  if (const auto code = hardware_failure_code(condition)) return *code;
  return ErrorCode::PathFileAccessError;
}

}  // namespace sndconv
