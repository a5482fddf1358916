#pragma once
// Threads that share the pieces of work of a run: the segments of every file being converted.
// A thread that waits for a piece runs queued pieces itself meanwhile, so a run whose files
// take every thread still goes on, and a pool with no helper runs each piece on the thread
// that waits for it. One mutex keeps the queue and every piece's state.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sndconv {

class WorkPool {
 public:
  struct Piece;

  // `helpers` threads beside the ones that wait (0: none).
  explicit WorkPool(int helpers);
  // The helpers end with the piece each is running; the pieces not started are dropped.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  int helpers() const { return static_cast<int>(helpers_.size()); }

  // Queues `work`, which must let no exception out.
  std::shared_ptr<Piece> submit(std::function<void()> work);
  bool is_done(const Piece& piece);
  // Returns once `piece` is done, running queued pieces on this thread while it is not.
  void wait(const Piece& piece);
  // Takes `piece` out of the queue when it has not started (a running one ends as it would);
  // true where it did.
  bool cancel(const std::shared_ptr<Piece>& piece);

 private:
  void help();
  // Runs the oldest queued piece, the lock let go meanwhile.
  void run_first(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable queued_;    // for the helpers: a piece queued, or the pool ending
  std::condition_variable finished_;  // for the waiting threads: a piece queued or done
  std::deque<std::shared_ptr<Piece>> queue_;
  bool ending_ = false;
  std::vector<std::jthread> helpers_;  // declared last: started once the rest is built
};

}  // namespace sndconv
