#include "convert/segment_plan.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace sndconv {

namespace {

constexpr std::int64_t kWhole = std::numeric_limits<std::int64_t>::max() / 4;
// The rates' grid units multiplied stay far inside 64 bits; rates with a coarser grid than
// this are not cut at all (no player rate comes near).
constexpr std::int64_t kLargestGrid = std::int64_t{1} << 40;

}  // namespace

SegmentPlan::SegmentPlan(int input_rate, int output_rate, std::int64_t length,
                         std::int64_t gate_reach, std::int64_t resampler_reach)
    : input_unit_(1),
      output_unit_(1),
      length_(kWhole),
      gate_reach_(gate_reach),
      resampler_reach_(resampler_reach) {
  if (input_rate <= 0 || output_rate <= 0) return;
  const std::int64_t common = std::gcd(input_rate, output_rate);
  const std::int64_t input_unit = input_rate / common;
  const std::int64_t output_unit = output_rate / common;
  if (input_unit > kLargestGrid / output_unit) return;
  // A resampler starts up to one grid unit and its reach early: where that is much of a
  // segment of the usual length, the sound is one segment, as cheap as uncut.
  const double reach = static_cast<double>(resampler_reach) * output_rate / input_rate;
  if (static_cast<double>(output_unit) + reach > kSegmentLength / 8.0) return;
  input_unit_ = input_unit;
  output_unit_ = output_unit;
  length_ = std::max<std::int64_t>(length, 1);
  cuts_ = true;
}

std::int64_t SegmentPlan::input_before(std::int64_t output) const {
  return output / output_unit_ * input_unit_ + output % output_unit_ * input_unit_ / output_unit_;
}

std::int64_t SegmentPlan::input_after(std::int64_t output) const {
  const std::int64_t part = output % output_unit_ * input_unit_;
  return output / output_unit_ * input_unit_ + (part + output_unit_ - 1) / output_unit_;
}

SegmentPlan::Segment SegmentPlan::segment(std::int64_t index) const {
  Segment segment;
  if (!cuts_) {  // one segment: the whole sound, and none after it
    segment.end_output = segment.end_gated = segment.end_input = kWhole;
    if (index > 0) segment.first_output = segment.first_gated = segment.first_input = kWhole;
    return segment;
  }
  segment.first_output = index * length_;
  segment.end_output = segment.first_output + length_;
  segment.first_gated = std::max<std::int64_t>(segment.first_output - gate_reach_, 0);
  segment.end_gated = segment.end_output + gate_reach_;
  const std::int64_t start = input_before(segment.first_gated) - resampler_reach_;
  const std::int64_t units = std::max<std::int64_t>(start, 0) / input_unit_;
  segment.first_input = units * input_unit_;
  segment.first_resampled = units * output_unit_;
  segment.end_input = input_after(segment.end_gated) + resampler_reach_;
  return segment;
}

}  // namespace sndconv
