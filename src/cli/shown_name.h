#pragma once
// A file name as messages, the progress line and --info show it. A name of printable UTF-8 is
// shown as it is; one with control characters or bytes that are not UTF-8 is quoted the
// shell's way, $'…' with those bytes escaped, so that nothing in a name can reach the terminal
// as a command (a clear-screen, a new title) and the name can still be typed back.

#include <string>
#include <string_view>

namespace sndconv::cli {

std::string shown_name(std::string_view name);

// An option's value as a message echoes it: 'value' in quotes, or in the $'…' form when it
// holds anything a terminal would take as a command (or a quote).
std::string quoted_value(std::string_view value);

}  // namespace sndconv::cli
