#include "dialogue/device_failure/device_failure.h"

namespace sndconv {

// Every name is a literal, so its view ends in a NUL.
const char* DeviceFailure::what() const noexcept { return failure_name(code_).data(); }

void raise_failure(ErrorCode code) { throw DeviceFailure(code); }

}  // namespace sndconv
