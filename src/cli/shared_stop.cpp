/*
 * Answers from the held status without the lock, and asks the signals only under it.
 */
#include "cli/shared_stop.h"

namespace sndconv::cli {

int SharedStop::stop_status() {
  if (const int status = held_.load(); status != 0) return status;
  const std::lock_guard<std::mutex> one_at_a_time(asking_);
  // Another job may have stored a status while this one waited for the lock.
  if (const int status = held_.load(); status != 0) return status;
  const int status = signals_.stop_status();
  if (status != 0) held_.store(status);
  return status;
}

void SharedStop::hold(int status) {
  int none = 0;
  // Exchanged only for 0, so a stop already held stays.
  held_.compare_exchange_strong(none, status);
}

}  // namespace sndconv::cli
