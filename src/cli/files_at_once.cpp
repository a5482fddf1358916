#include "cli/files_at_once.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/signals.h"

namespace sndconv::cli {

namespace {

struct Slot {
  std::optional<FileReport> report;
  std::exception_ptr escaped;
  bool done = false;
};

class Batch {
 public:
  explicit Batch(const FilesAtOnce& batch) : batch_(batch), slots_(batch.count) {}

  void run() {
    for (int i = 0; i < batch_.jobs; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        if (workers_.empty()) throw;
        break;  // the threads the system gives are enough
      }
    }
    std::exception_ptr escaped;
    for (std::size_t shown = 0;; ++shown) {
      std::optional<Slot> slot = wait_for(shown);
      if (!slot) break;
      if (!slot->escaped) {
        try {
          batch_.deliver(shown, *slot->report);
          continue;
        } catch (...) {
          slot->escaped = std::current_exception();
        }
      }
      // No file starts after that; the workers end with the files they are doing.
      if (!escaped) escaped = slot->escaped;
      give_up();
    }
    workers_.clear();  // joined
    if (escaped) std::rethrow_exception(escaped);
  }

 private:
  void work() {
    for (;;) {
      // Asked outside the lock: a stop's check may take a moment. A file taken just as a
      // stop comes meets it at its own first check.
      if (batch_.stopped()) {
        give_up();
        return;
      }
      std::size_t index = 0;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || next_ >= batch_.count) return;
        index = next_++;
      }
      Slot result;
      try {
        result.report = batch_.work(index);
      } catch (...) {
        result.escaped = std::current_exception();
      }
      result.done = true;
      const std::lock_guard<std::mutex> lock(mutex_);
      slots_[index] = std::move(result);
      ended_.notify_all();
    }
  }

  void give_up() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }

  // The slot of file `index` once it is done; nothing when it never will be (past the end,
  // or not started before a stop).
  std::optional<Slot> wait_for(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (index >= batch_.count || (stopping_ && index >= next_)) return std::nullopt;
      if (slots_[index].done) return std::move(slots_[index]);
      ended_.wait_for(lock, batch_.tick);
      lock.unlock();
      if (batch_.waiting) batch_.waiting();
      if (batch_.stopped()) {
        give_up();
        // A worker may be in a wait that only a signal ends (a FIFO's open, a full pipe),
        // and the signal may have been taken by another thread: it is sent on, each tick
        // until the worker's file is done, since one that comes just before the wait begins
        // is lost on it.
        for (std::jthread& worker : workers_)
          platform::relay_termination_to(worker.native_handle());
      }
      lock.lock();
    }
  }

  const FilesAtOnce& batch_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

}  // namespace

void run_files_at_once(const FilesAtOnce& batch) { Batch(batch).run(); }

}  // namespace sndconv::cli
