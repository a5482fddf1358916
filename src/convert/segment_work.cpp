#include "convert/segment_work.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "codec/resampler.h"
#include "ending/error_code.h"

namespace sndconv {

namespace {

// The resampler's output held at a time, at most: small enough that its buffers are kept by
// the allocator from one segment to the next.
constexpr double kMostMade = 8192;
constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

}  // namespace

SegmentWork::SegmentWork(const SegmentPlan::Segment& place, bool last, const SegmentStages& stages)
    : place_(place),
      // Past a segment's input the filter sees silence: one that is not the last keeps only
      // what lies a resampler's reach before its input's end.
      gated_end_(last ? kNoEnd : place.end_gated),
      own_end_(last ? kNoEnd : place.end_output),
      stages_(stages),
      most_input_(static_cast<std::size_t>(
          std::max(1.0, kMostMade * stages.input_rate / stages.output_rate))),
      next_resampled_(place.first_resampled),
      next_gated_(place.first_gated),
      quantiser_(Quantiser::kSeed, static_cast<std::uint64_t>(place.first_output)) {
  std::string error;
  resampler_ = codec::Resampler::create(stages.input_rate, stages.output_rate, error);
  if (!resampler_) raise_failure_with(FailureKind::RateRefused, error);
}

SegmentWork::~SegmentWork() = default;

void SegmentWork::take(const float* input, std::size_t count, SegmentResult& result) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = std::min(most_input_, count - done);
    std::string error;
    made_.clear();
    if (!resampler_->process(input + done, part, made_, error)) {
      raise_failure_with(FailureKind::CodecFailed, error);
    }
    resampled(result);
    done += part;
  }
}

void SegmentWork::finish(SegmentResult& result) {
  std::string error;
  made_.clear();
  if (!resampler_->finish(made_, error)) raise_failure_with(FailureKind::CodecFailed, error);
  resampled(result);
  gate_.finish(ready_, exact_);
  gated(result);
}

void SegmentWork::resampled(SegmentResult& result) {
  // The samples the gate sees: from its window's start before the segment to its end after.
  const std::int64_t first = next_resampled_;
  next_resampled_ += static_cast<std::int64_t>(made_.size());
  const std::int64_t from = std::max(first, place_.first_gated);
  const std::int64_t to = std::min(next_resampled_, gated_end_);
  if (from >= to) return;
  float* samples = made_.data() + (from - first);
  const auto count = static_cast<std::size_t>(to - from);
  if (stages_.gain != 1.0) {
    for (std::size_t i = 0; i < count; ++i) {
      samples[i] = static_cast<float>(samples[i] * stages_.gain);
    }
  }
  gate_.take(samples, count, ready_, exact_);
  gated(result);
}

void SegmentWork::gated(SegmentResult& result) {
  // The gate decides each sample from a window around it: with the window's samples on either
  // side, its decisions over the segment's own samples are the uncut sound's.
  const std::int64_t first = next_gated_;
  next_gated_ += static_cast<std::int64_t>(ready_.size());
  const std::int64_t from = std::max(first, place_.first_output);
  const std::int64_t to = std::min(next_gated_, own_end_);
  if (from < to) {
    const auto offset = static_cast<std::size_t>(from - first);
    const auto count = static_cast<std::size_t>(to - from);
    if (stages_.measures) {
      for (std::size_t i = offset; i < offset + count; ++i) {
        result.peak = std::max(result.peak, std::fabs(double{ready_[i]}));
      }
    } else {
      const std::uint64_t clipped = quantiser_.clipped();
      quantiser_.quantise(ready_.data() + offset, exact_.data() + offset, count, result.bytes);
      result.clipped += quantiser_.clipped() - clipped;
    }
  }
  ready_.clear();
  exact_.clear();
}

SegmentResult work_on_segment(const SegmentPlan::Segment& place, bool last,
                              std::vector<float> input, const SegmentStages& stages,
                              SegmentResult result) {
  SegmentWork work(place, last, stages);
  work.take(input.data(), input.size(), result);
  work.finish(result);
  result.input = std::move(input);
  return result;
}

}  // namespace sndconv
