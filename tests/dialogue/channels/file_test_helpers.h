#pragma once
// For the channels' tests: the code a failing step raises, and every byte value.

#include <functional>
#include <string>

#include "dialogue/device_failure/device_failure.h"

namespace sndconv::test_support {

// Every byte value once, 0 to 255.
inline std::string all_byte_values() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The code of the failure `step` raises, or 0.
inline int failure_code(const std::function<void()>& step) {
  try {
    step();
  } catch (const DeviceFailure& failure) {
    return code_number(failure.code());
  }
  return 0;
}

}  // namespace sndconv::test_support
