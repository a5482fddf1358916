#pragma once
// A segment that reads its own input: plain samples read by position, on the segment's own
// thread, made safe, mixed down and worked on there, a block at a time. The frames it reads
// overlap its neighbours'; of them it counts only its own (each frame of the sound is one
// segment's), so that the counts and levels of the whole are those of one reading.

#include <cstdint>

#include "codec/plain_samples.h"
#include "convert/mix_down.h"
#include "convert/segment_plan.h"
#include "convert/segment_work.h"
#include "convert/segments_in_order.h"

namespace sndconv {

class PositionedReads;

// What every segment of a sound read by position reads from.
struct PlainInput {
  const PositionedReads& reads;
  codec::PlainSamples samples;
  MixDown mix_down;
  bool counts_levels = false;  // the mixed samples' levels too
};

// The input frames [own_from, own_to) are the segment's own. Its result's bytes go after those
// `result` holds. The input's failures are raised (a frame the file no longer holds ends the
// segment's input there).
SegmentResult read_and_work_on_segment(const SegmentPlan::Segment& place, bool last,
                                       std::int64_t own_from, std::int64_t own_to,
                                       const PlainInput& input, const SegmentStages& stages,
                                       SegmentResult result = {});

}  // namespace sndconv
