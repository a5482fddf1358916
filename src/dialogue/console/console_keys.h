#pragma once
// The keys as the console hands them on: a termination signal ends the program, a change of
// the terminal's size draws the screen again, and a Break at the key wait is held.

#include "dialogue/console/screen.h"
#include "platform/console_ports.h"

namespace sndconv {

class ConsoleKeys {
 public:
  // A null `keys`: the input has ended.
  ConsoleKeys(platform::KeyInput* keys, Screen& screen);

  // The next input event, the screen flushed first; a termination signal ends the program
  // here (ProgramEnd with 128 + the signal's number), and a resize draws the screen again
  // before it is given.
  platform::InputEvent next_event();
  bool key_waiting();
  void discard_waiting();

  // Blocks until a key comes (it is not shown); Break and a resize do not end the wait.
  void wait_for_key();
  // A Break that came during wait_for_key, taken once (the next answer line acts on it).
  bool take_held_break();

 private:
  platform::KeyInput* keys_;
  Screen& screen_;
  bool break_held_ = false;
};

}  // namespace sndconv
