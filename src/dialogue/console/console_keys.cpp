/*
 * Passes on input events after acting on those that concern the whole program, so the line editor
 * and the key wait share one treatment of signals and resizes. Both draw on the same flush before
 * reading.
 */
#include "dialogue/console/console_keys.h"

#include "failure/program_end.h"

namespace sndconv {

ConsoleKeys::ConsoleKeys(platform::KeyInput* keys, Screen& screen)
    : keys_(keys), screen_(screen) {}

platform::InputEvent ConsoleKeys::next_event() {
  screen_.flush();
  if (keys_ == nullptr) return {platform::InputEventKind::EndOfInput, {}};
  platform::InputEvent event = keys_->next_event();
  if (event.kind == platform::InputEventKind::Terminate) {
    throw ProgramEnd{signal_exit_status(event.signal_number)};
  }
  if (event.kind == platform::InputEventKind::Resize) screen_.repaint();
  return event;
}

bool ConsoleKeys::key_waiting() { return keys_ != nullptr && keys_->key_waiting(); }

void ConsoleKeys::discard_waiting() {
  if (keys_ != nullptr) keys_->discard_waiting();
}

void ConsoleKeys::wait_for_key() {
  // A Break is held for the next answer line, which it ends.
  for (;;) {
    const platform::InputEvent event = next_event();
    if (event.kind == platform::InputEventKind::Key) return;
    // Only remembered here; the line editor takes it before reading its first event.
    if (event.kind == platform::InputEventKind::Break) break_held_ = true;
    // A null keys_ also arrives here as EndOfInput, so the wait ends the program with status 0
    // instead of looping forever.
    if (event.kind == platform::InputEventKind::EndOfInput) throw ProgramEnd{0};
  }
}

bool ConsoleKeys::take_held_break() {
  const bool held = break_held_;
  break_held_ = false;
  return held;
}

}  // namespace sndconv
