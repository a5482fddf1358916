#pragma once
// The segments of one sound, worked on by a pool's threads and taken back in their order: a
// segment's result is used once it and every segment before it are done, and no more than a
// few are in flight at once, so memory does not grow with the sound. A segment's failure is
// raised on the using thread when that segment's turn comes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "convert/sample_guard.h"
#include "convert/sample_levels.h"
#include "convert/work_pool.h"

namespace sndconv {

// What the work on a segment, or on a part of one, gives.
struct SegmentResult {
  std::string bytes;          // the output's bytes
  std::uint64_t clipped = 0;  // of those, the samples beyond full scale
  double peak = 0;            // the largest magnitude of the samples before quantising
  // A segment that read its input itself: the input frames that were its own (each of the
  // sound's frames is one segment's), and their samples' counts and levels.
  std::int64_t own_frames = 0;
  SampleGuard guard;
  LevelSpread levels;
};

class SegmentsInOrder {
 public:
  // Without a pool, each segment is worked on as it is added, on the adding thread.
  SegmentsInOrder(WorkPool* pool, std::size_t most_in_flight,
                  std::function<void(SegmentResult&)> use);
  // Segments not yet started are dropped: the sound's work has ended with a failure or a stop.
  // Those running are waited for: they may read what the sound's own thread holds.
  ~SegmentsInOrder();
  SegmentsInOrder(const SegmentsInOrder&) = delete;
  SegmentsInOrder& operator=(const SegmentsInOrder&) = delete;

  // Hands `work` on; first uses the oldest results, waiting for them while as many segments
  // as allowed are in flight. `work` must own what it reads.
  void add(std::function<SegmentResult()> work);
  // Uses every result still to come.
  void finish();

 private:
  struct Outcome {
    SegmentResult result;
    std::exception_ptr failure;
  };
  struct InFlight {
    std::shared_ptr<WorkPool::Piece> piece;
    std::shared_ptr<Outcome> outcome;
  };
  void use_front();

  WorkPool* pool_;
  std::size_t most_in_flight_;
  std::function<void(SegmentResult&)> use_;
  std::deque<InFlight> in_flight_;
};

}  // namespace sndconv
