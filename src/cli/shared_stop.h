#pragma once
// The one stop decision of a run whose files are done at once: every job asks it between its
// blocks, and once any of them (or the loop that waits for them) has seen a stop, all see the
// same one. An interrupt is taken from the signal flags once, by whichever asks first, and
// then held here for the others.

#include <atomic>
#include <mutex>

#include "failure/stop_check.h"
#include "platform/signals.h"

namespace sndconv::cli {

class SharedStop final : public StopCheck {
 public:
  int stop_status() override;
  // A stop a job met on its own way (ProgramEnd from a write or a commit), for all the others.
  void hold(int status);
  // The stop held, or 0; asks the signals nothing.
  int held() const { return held_.load(); }

 private:
  std::mutex asking_;  // the signal flags are taken by one job at a time
  platform::SignalStopCheck signals_{true};
  std::atomic<int> held_{0};
};

}  // namespace sndconv::cli
