#pragma once
// The standard handles at the program's start.

namespace sndconv::platform {

// Puts /dev/null on standard input, output and error where they are closed, so that no file
// the program opens later takes their numbers.
void ensure_standard_descriptors();

}  // namespace sndconv::platform
