#pragma once
// A file name as messages, the progress line and --info show it. A name of printable UTF-8 is
// shown as it is; one with control characters or bytes that are not UTF-8 is quoted the
// shell's way, $'…' with those bytes escaped, so that nothing in a name can reach the terminal
// as a command (a clear-screen, a new title) and the name can still be typed back.

#include <string>
#include <string_view>

namespace sndconv::cli {

std::string shown_name(std::string_view name);

}  // namespace sndconv::cli
