#pragma once
// The host's answers turned into failure codes: opening a file (with the create and the
// repeated opens it may need), and a refused read, write or close.

#include <optional>
#include <string>

#include "dialogue/channels/open_mode.h"
#include "dialogue/device_failure/device_failure.h"
#include "platform/host_files.h"

namespace sndconv {

// Conditions that give the same code in every call (hardware failures, and a bad host name).
std::optional<ErrorCode> hardware_failure_code(platform::HostCondition condition);

// A read, write or close the host refused.
ErrorCode transfer_failure_code(platform::HostCondition condition, bool device);

// Opens an existing file with the access of `mode`: read-only, write-only, read-write. A missing
// file is created in SequentialWrite and Binary mode, and Binary falls back to write-only and
// then read-only access when refused. Raises the code of the host's answer.
platform::Handle open_host_file(const std::string& path, OpenMode mode);

}  // namespace sndconv
