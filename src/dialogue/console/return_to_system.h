#pragma once

namespace sndconv {

class Console;

// The last words of a program stopped by Break or by a failure the reporter could not take,
// at a terminal: a new line, "Hit any key to return to system", a short pause, keys typed
// meanwhile dropped, one key awaited (not shown), a new line.
void wait_to_return_to_system(Console& console);

}  // namespace sndconv
