#pragma once
// Threads that share the pieces of work of a run: the segments of every file being converted.
// A thread that waits for a piece runs queued pieces itself meanwhile, so a run whose files
// take every thread still goes on, and a pool with no helper runs each piece on the thread
// that waits for it. The helpers start as the work needs them: one each time a piece is queued
// that no idle helper is there to take, up to the most the pool was given; a run whose files
// are all short (one segment each, done by their own threads) starts none. One mutex keeps
// the queue, the helpers and every piece's state.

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

  // Up to `helpers` threads beside the ones that wait (0: none), none started yet.
  explicit WorkPool(int helpers);
  // The helpers end with the piece each is running; the pieces not started are dropped.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The helpers the pool may start: what the work can count on to share it.
  int helpers() const { return most_helpers_; }
  // The helpers started so far.
  int started();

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

  const int most_helpers_;
  std::mutex mutex_;
  std::condition_variable queued_;    // for the helpers: a piece queued, or the pool ending
  std::condition_variable finished_;  // for the waiting threads: a piece queued or done
  std::deque<std::shared_ptr<Piece>> queue_;
  bool ending_ = false;
  int idle_ = 0;                       // helpers waiting for a piece
  bool refused_ = false;               // the system gave no more threads
  std::vector<std::jthread> helpers_;  // declared last: joined before the rest goes
};

}  // namespace sndconv
