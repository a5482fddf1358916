/*
 * Keeps a queue of work in the order it was added: the pool runs each piece and fills a shared
 * outcome, and use_front() waits for the oldest and uses its result or raises its failure. Only
 * the calling thread touches the queue and use_, so they need no lock.
 */
#include "convert/segments_in_order.h"

#include <algorithm>
#include <utility>

namespace sndconv {

SegmentsInOrder::SegmentsInOrder(WorkPool* pool, std::size_t most_in_flight,
                                 std::function<void(SegmentResult&)> use)
    : pool_(pool),
      most_in_flight_(std::max<std::size_t>(most_in_flight, 1)),
      use_(std::move(use)) {}

SegmentsInOrder::~SegmentsInOrder() {
  for (const InFlight& segment : in_flight_) {
    if (!pool_->cancel(segment.piece)) pool_->wait(*segment.piece);
  }
}

void SegmentsInOrder::use_front() {
  const InFlight segment = std::move(in_flight_.front());
  // Taken off before the wait, so that the destructor does not meet this piece again once its
  // failure is raised.
  in_flight_.pop_front();
  pool_->wait(*segment.piece);
  if (segment.outcome->failure) std::rethrow_exception(segment.outcome->failure);
  use_(segment.outcome->result);
}

void SegmentsInOrder::add(std::function<SegmentResult()> work) {
  if (pool_ == nullptr) {
    SegmentResult result = work();
    use_(result);
    return;
  }
  while (!in_flight_.empty() &&
         (in_flight_.size() >= most_in_flight_ || pool_->is_done(*in_flight_.front().piece))) {
    use_front();
  }
  auto outcome = std::make_shared<Outcome>();
  auto piece = pool_->submit([work = std::move(work), outcome] {
    try {
      outcome->result = work();
    } catch (...) {
      outcome->failure = std::current_exception();
    }
  });
  in_flight_.push_back({std::move(piece), std::move(outcome)});
}

void SegmentsInOrder::finish() {
  while (!in_flight_.empty()) use_front();
}

}  // namespace sndconv
