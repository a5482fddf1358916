#include "convert/work_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/signals.h"

namespace sndconv {

struct WorkPool::Piece {
  std::function<void()> work;
  bool done = false;
};

WorkPool::WorkPool(int helpers) : most_helpers_(std::max(helpers, 0)) {}

WorkPool::~WorkPool() {
  std::vector<std::jthread> helpers;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    queue_.clear();
    helpers.swap(helpers_);
  }
  queued_.notify_all();
  helpers.clear();  // joined, the lock let go for them to end
}

int WorkPool::started() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(helpers_.size());
}

std::shared_ptr<WorkPool::Piece> WorkPool::submit(std::function<void()> work) {
  auto piece = std::make_shared<Piece>();
  piece->work = std::move(work);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(piece);
    // More pieces waiting than idle helpers to take them: one more helper, while there may be.
    if (queue_.size() > static_cast<std::size_t>(idle_) &&
        helpers_.size() < static_cast<std::size_t>(most_helpers_) && !refused_) {
      try {
        helpers_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        // The threads the system gives are enough: the waiting threads do the rest.
        refused_ = true;
      }
    }
  }
  // Whoever comes first takes it: a helper, or a waiting thread, which runs queued pieces too.
  queued_.notify_one();
  finished_.notify_one();
  return piece;
}

bool WorkPool::is_done(const Piece& piece) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return piece.done;
}

void WorkPool::run_first(std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<Piece> piece = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  piece->work();
  lock.lock();
  piece->done = true;
  piece->work = nullptr;  // what it holds goes now, not when its last owner does
  finished_.notify_all();
}

void WorkPool::wait(const Piece& piece) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!piece.done) {
    // Another thread runs it, or it is queued (maybe behind others): either way, the queue's
    // pieces are as much this thread's work as the helpers'.
    if (!queue_.empty()) {
      run_first(lock);
    } else {
      finished_.wait(lock);
    }
  }
}

bool WorkPool::cancel(const std::shared_ptr<Piece>& piece) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto place = std::find(queue_.begin(), queue_.end(), piece);
  if (place == queue_.end()) return false;
  queue_.erase(place);
  return true;
}

void WorkPool::help() {
  // A signal must reach a thread that may be waiting for the input and end its wait.
  platform::keep_signals_from_this_thread();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    --idle_;
    if (ending_) return;
    run_first(lock);
  }
}

}  // namespace sndconv
