#include "platform/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/host_calls.h"

namespace sndconv::platform {

namespace {

constexpr int kSilent = 0;

}  // namespace

ConsoleSpeaker::ConsoleSpeaker(int fd) : fd_(fd) {}

ConsoleSpeaker::~ConsoleSpeaker() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (timer_.joinable()) timer_.join();
  sound(kSilent);
}

bool ConsoleSpeaker::available(int fd) {
  return host_calls.ioctl_value(fd, KIOCSOUND, kSilent) == 0;
}

void ConsoleSpeaker::sound(int timer_divisor) {
  // A failure leaves the speaker as it was: the tone is only a signal to the user.
  static_cast<void>(
      host_calls.ioctl_value(fd_, KIOCSOUND, static_cast<unsigned long>(timer_divisor)));
}

void ConsoleSpeaker::start(int timer_divisor, std::chrono::microseconds length) {
  {
    const std::lock_guard lock(mutex_);
    sound(timer_divisor);
    ends_at_ = std::chrono::steady_clock::now() + length;
    if (!timer_.joinable()) timer_ = std::thread([this] { silence_when_due(); });
  }
  changed_.notify_all();
}

void ConsoleSpeaker::stop() {
  {
    const std::lock_guard lock(mutex_);
    if (!ends_at_) return;
    ends_at_.reset();
    sound(kSilent);
  }
  changed_.notify_all();
}

void ConsoleSpeaker::silence_when_due() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (!ends_at_) {
      changed_.wait(lock);
      continue;
    }
    const auto due = *ends_at_;
    // Woken early when the tone is stopped or replaced; then look again.
    if (changed_.wait_until(lock, due) == std::cv_status::timeout && ends_at_ == due) {
      ends_at_.reset();
      sound(kSilent);
    }
  }
}

void BellSpeaker::start(int /*timer_divisor*/, std::chrono::microseconds /*length*/) {
  display_.bell();
  display_.flush();
}

}  // namespace sndconv::platform
