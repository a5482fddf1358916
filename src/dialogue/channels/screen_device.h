#pragma once
// Where the device words SCRN: and CONS: send their bytes: the program's own screen.

#include <string_view>

namespace sndconv {

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace sndconv
