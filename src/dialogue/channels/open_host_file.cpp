#include "dialogue/channels/open_host_file.h"

#include "dialogue/channels/host_failures.h"

namespace sndconv {

namespace {

using platform::Access;
using platform::HostCondition;

Access first_access(OpenMode mode) {
  switch (mode) {
    case OpenMode::SequentialRead:
      return Access::ReadOnly;
    case OpenMode::SequentialWrite:
      return Access::WriteOnly;
    case OpenMode::Binary:
      return Access::ReadWrite;
  }
  return Access::ReadOnly;
}

// What the host can refuse a file for without anything being wrong with the hardware: 70 for
// a file in use, 75 otherwise.
ErrorCode refusal_code(HostCondition condition) {
  return condition == HostCondition::NotPermitted ? ErrorCode::PathFileAccessError
                                                  : ErrorCode::PermissionDenied;
}

bool is_refusal(HostCondition condition) {
  return condition == HostCondition::NotPermitted || condition == HostCondition::Busy ||
         condition == HostCondition::ReadOnlyFileSystem;
}

// Any other reason, such as no free handle.
ErrorCode other_open_code(OpenMode mode) {
  switch (mode) {
    case OpenMode::SequentialRead:
      return ErrorCode::FileNotFound;
    case OpenMode::SequentialWrite:
      return ErrorCode::TooManyFiles;
    case OpenMode::Binary:
      return ErrorCode::PathFileAccessError;
  }
  return ErrorCode::FileNotFound;
}

// Makes the missing file; its handle is closed at once and the open repeated.
void create_missing_file(const std::string& path, OpenMode mode) {
  const platform::OpenResult created = platform::create_file(path);
  switch (created.condition) {
    case HostCondition::None: {
      const HostCondition closed = platform::close_file(created.handle).condition;
      if (closed != HostCondition::None) raise_failure(transfer_failure_code(closed, false));
      return;
    }
    case HostCondition::NotPermitted:
      raise_failure(ErrorCode::PathFileAccessError);
    case HostCondition::NoSuchFile:
      raise_failure(ErrorCode::FileNotFound);
    case HostCondition::NoRoomForName:
      // No directory entry can be made: the medium (or the quota) is full.
      raise_failure(ErrorCode::DiskFull);
    default:
      if (const auto code = hardware_failure_code(created.condition)) raise_failure(*code);
      raise_failure(mode == OpenMode::Binary ? ErrorCode::PathFileAccessError
                                             : ErrorCode::TooManyFiles);
  }
}

}  // namespace

platform::Handle open_host_file(const std::string& path, OpenMode mode) {
  Access access = first_access(mode);
  bool created = false;
  for (;;) {
    const platform::OpenResult opened = platform::open_file(path, access);
    const HostCondition condition = opened.condition;
    if (condition == HostCondition::None) return opened.handle;
    if (condition == HostCondition::NoSuchDirectory) raise_failure(ErrorCode::PathNotFound);
    if (condition == HostCondition::NoSuchFile) {
      if (mode == OpenMode::SequentialRead || created) raise_failure(ErrorCode::FileNotFound);
      create_missing_file(path, mode);
      created = true;
      continue;
    }
    if (is_refusal(condition)) {
      // Binary mode settles for less access; a read-only medium refuses only the writing.
      if (mode == OpenMode::Binary && access != Access::ReadOnly) {
        access = access == Access::ReadWrite ? Access::WriteOnly : Access::ReadOnly;
        continue;
      }
      raise_failure(refusal_code(condition));
    }
    if (const auto code = hardware_failure_code(condition)) raise_failure(*code);
    raise_failure(other_open_code(mode));
  }
}

}  // namespace sndconv
