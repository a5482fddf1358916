#pragma once
// The host's answers turned into failure codes: conditions every call shares, and a refused
// read, write or close (the opener of a file: open_host_file.h).

#include <optional>

#include "dialogue/device_failure/device_failure.h"
#include "platform/host_files.h"

namespace sndconv {

// Conditions that give the same code in every call (hardware failures, and a bad host name).
std::optional<ErrorCode> hardware_failure_code(platform::HostCondition condition);

// A read, write or close the host refused.
ErrorCode transfer_failure_code(platform::HostCondition condition, bool device);

}  // namespace sndconv
