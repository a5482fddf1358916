#pragma once
// The failure of one of the dialogue's own devices (its console, its file channels), named by
// the code the dialogue shows. Not a Failure of the core: the core never sees these codes, and
// the dialogue's reporter takes both (dialogue/report/dialogue_code.h gives the core's kinds
// their codes).

#include <exception>

#include "dialogue/device_failure/error_code.h"

namespace sndconv {

class DeviceFailure : public std::exception {
 public:
  explicit DeviceFailure(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  // The code's standard name ("File not found").
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
};

[[noreturn]] void raise_failure(ErrorCode code);

}  // namespace sndconv
