/*
 * Routes bytes by the redirect flag for callers without a Console, like the line editor.
 */
#include "dialogue/console/os_console.h"

namespace sndconv {

void os_console_write(Screen& screen, StandardOutput& output, std::string_view bytes) {
  if (screen.state().output_on_screen()) {
    screen.teletype(bytes);
  } else {
    output.write(bytes);
  }
}

}  // namespace sndconv
