#pragma once

#include <cstdint>

namespace sndconv {

enum class OpenMode : std::uint8_t {
  SequentialRead = 1,   // front to back; the program only opens and closes in this mode
  SequentialWrite = 2,  // front to back, through a 512-byte buffer
  Binary = 32,          // reads at an explicit byte position, unbuffered
};

}  // namespace sndconv
