#pragma once
// The one place where the dialogue gives the core's failures the numbered codes it shows (those
// of its error table); its own devices' failures (DeviceFailure) carry theirs.

#include "dialogue/device_failure/error_code.h"
#include "failure/failure.h"

namespace sndconv {

ErrorCode dialogue_code(const Failure& failure);

}  // namespace sndconv
