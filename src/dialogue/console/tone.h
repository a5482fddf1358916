#pragma once
// The tone the program sounds: its arguments checked, a tone still sounding waited for, and
// the speaker started.

#include <chrono>

#include "platform/console_ports.h"

namespace sndconv {

class Tone {
 public:
  // A null speaker: tones take their time but make no sound.
  explicit Tone(platform::Speaker* speaker) : speaker_(speaker) {}

  // Starts a tone (frequency in Hz, duration in clock ticks) and returns at once. Fails
  // with IllegalFunctionCall on a negative duration or one over 65535 ticks, and on a
  // frequency below 0 or from 1 to 36; 0 Hz is a rest. A duration of 0 silences the tone.
  void sound(int frequency, float duration);
  // Silences a sounding tone at once (the program's end).
  void silence();

 private:
  platform::Speaker* speaker_;
  std::chrono::steady_clock::time_point tone_end_{};
};

}  // namespace sndconv
