#pragma once
// Writing a whole run of bytes to a file descriptor.

#include <string_view>

namespace sndconv::platform {

// Writes every byte of `bytes` to `fd`, going on after partial writes and interruptions.
// Returns false when the descriptor refuses them (a closed pipe, a full disk); the rest is
// then lost, which is all the program's own output streams want. Once a termination signal
// has arrived, bytes that would have to wait are given up the same way.
bool write_all(int fd, std::string_view bytes);

}  // namespace sndconv::platform
