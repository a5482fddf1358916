#include "dialogue/console/return_to_system.h"

#include <chrono>
#include <thread>

#include "dialogue/console/console.h"

namespace sndconv {

namespace {

// Long enough that a key still held from the keystroke before does not end the wait at once.
constexpr auto kPause = std::chrono::milliseconds(500);

}  // namespace

void wait_to_return_to_system(Console& console) {
  console.os_console_write("\r\nHit any key to return to system");
  std::this_thread::sleep_for(kPause);
  console.keys().discard_waiting();
  console.keys().wait_for_key();
  console.os_console_write("\r\n");
}

}  // namespace sndconv
