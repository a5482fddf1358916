#pragma once
// The tone. On a Linux virtual console the console's own speaker sounds it; on any other
// terminal the terminal's bell stands for it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/console_ports.h"

namespace sndconv::platform {

// The speaker of the Linux virtual console on `fd`, driven with the timer's divisor. A
// thread of its own silences it when the tone's time is up; it sleeps until then.
class ConsoleSpeaker final : public Speaker {
 public:
  explicit ConsoleSpeaker(int fd);
  ~ConsoleSpeaker() override;
  ConsoleSpeaker(const ConsoleSpeaker&) = delete;
  ConsoleSpeaker& operator=(const ConsoleSpeaker&) = delete;

  void start(int timer_divisor, std::chrono::microseconds length) override;
  void stop() override;

  // Whether `fd` is a virtual console that lets this program sound its speaker.
  static bool available(int fd);

 private:
  void silence_when_due();
  void sound(int timer_divisor);

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> ends_at_;  // while a tone sounds
  bool closing_ = false;
  std::thread timer_;  // started with the first tone
};

// One bell on the terminal's display for each tone; there is nothing to stop.
class BellSpeaker final : public Speaker {
 public:
  explicit BellSpeaker(Display& display) : display_(display) {}

  void start(int timer_divisor, std::chrono::microseconds length) override;
  void stop() override {}

 private:
  Display& display_;
};

}  // namespace sndconv::platform
