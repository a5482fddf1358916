#include "convert/segment_work.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "codec/resampler.h"
#include "convert/sample_levels.h"
#include "failure/failure.h"

namespace sndconv {

namespace {

// The resampler's output held at a time, at most: small enough that its buffers are kept by
// the allocator from one segment to the next.
constexpr double kMostMade = 8192;

}  // namespace

SegmentWork::SegmentWork(const SegmentPlan::Segment& place, const SegmentStages& stages)
    : place_(place),
      stages_(stages),
      most_input_(static_cast<std::size_t>(
          std::max(1.0, kMostMade * stages.input_rate / stages.output_rate))),
      next_resampled_(place.first_resampled),
      next_gated_(place.first_gated),
      gate_(stages.output_rate),
      quantiser_(Quantiser::kSeed,
                 static_cast<std::uint64_t>(stages.first_output + place.first_output)) {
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

void SegmentWork::finish(bool last, SegmentResult& result) {
  std::string error;
  made_.clear();
  if (!resampler_->finish(made_, error)) raise_failure_with(FailureKind::CodecFailed, error);
  resampled(result);
  gate_.finish(ready_, exact_);
  gated(result);
  // Past a segment's input the filter saw silence: the samples after its own are the next
  // segment's, unless the sound ends here.
  if (last) use(beyond_.data(), beyond_exact_.data(), beyond_.size(), result);
  beyond_.clear();
  beyond_exact_.clear();
}

void SegmentWork::resampled(SegmentResult& result) {
  // The samples the gate sees: from its window's start before the segment on.
  const std::int64_t first = next_resampled_;
  next_resampled_ += static_cast<std::int64_t>(made_.size());
  const std::int64_t from = std::max(first, place_.first_gated);
  if (from >= next_resampled_) return;
  float* samples = made_.data() + (from - first);
  const auto count = static_cast<std::size_t>(next_resampled_ - from);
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
  const std::int64_t own_from = std::max(first, place_.first_output);
  const std::int64_t own_to = std::min(next_gated_, place_.end_output);
  if (own_from < own_to) {
    const auto offset = static_cast<std::size_t>(own_from - first);
    use(ready_.data() + offset, exact_.data() + offset, static_cast<std::size_t>(own_to - own_from),
        result);
  }
  // Beyond the segment's own end: whether they are its own is known at its end.
  const auto beyond = static_cast<std::size_t>(std::max(first, place_.end_output) - first);
  if (beyond < ready_.size()) {
    beyond_.insert(beyond_.end(), ready_.begin() + static_cast<std::ptrdiff_t>(beyond),
                   ready_.end());
    beyond_exact_.insert(beyond_exact_.end(), exact_.begin() + static_cast<std::ptrdiff_t>(beyond),
                         exact_.end());
  }
  ready_.clear();
  exact_.clear();
}

void SegmentWork::use(const float* samples, const std::uint8_t* exact, std::size_t count,
                      SegmentResult& result) {
  // The level made: after the gain, before the dither.
  if (stages_.measures || stages_.peaks) {
    result.peak = std::max(result.peak, double{peak_of(samples, count)});
  }
  if (stages_.measures) return;
  const std::uint64_t clipped = quantiser_.clipped();
  quantiser_.quantise(samples, exact, count, result.bytes);
  result.clipped += quantiser_.clipped() - clipped;
}

}  // namespace sndconv
