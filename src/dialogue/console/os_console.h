#pragma once
// The operating system's console output, which the bell and the last words of a stopped
// program go through.

#include <string_view>

#include "dialogue/console/screen.h"
#include "dialogue/console/standard_output.h"

namespace sndconv {

// Standard output when it is redirected, else the screen at the cursor as a teletype (CR, LF
// and BEL act, other bytes are shown).
void os_console_write(Screen& screen, StandardOutput& output, std::string_view bytes);

}  // namespace sndconv
