#pragma once
// The work on one segment of a sound, as a flow and a drain: its input resampled by a
// resampler of its own, then, for the output, the gain, the silence gate and the quantiser,
// each told where in the whole sound the segment lies. A segment's result comes in pieces as
// its input is taken, so that even a sound of one long segment is held a block at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "convert/quantiser.h"
#include "convert/segment_plan.h"
#include "convert/segments_in_order.h"
#include "convert/silence_gate.h"

namespace sndconv {

namespace codec {
class Resampler;
}

// What is the same for every segment of a pass over the sound.
struct SegmentStages {
  int input_rate = 0;
  int output_rate = 0;
  double gain = 1.0;
  bool measures = false;  // the peak only, no bytes
  bool peaks = false;     // the peak too, with the bytes
  // The output samples of the sound's parts before this one: where the dither goes on.
  std::int64_t first_output = 0;
};

class SegmentWork {
 public:
  // Raises RateRefused when the resampler refuses the rates.
  SegmentWork(const SegmentPlan::Segment& place, const SegmentStages& stages);
  ~SegmentWork();
  SegmentWork(const SegmentWork&) = delete;
  SegmentWork& operator=(const SegmentWork&) = delete;

  // Takes the next `count` input frames (from the place's first input on) and adds what they
  // make ready to `result`. Raises CodecFailed when the resampler fails.
  void take(const float* input, std::size_t count, SegmentResult& result);
  // The end of the segment's input (`last`: the sound's end too): adds the rest.
  void finish(bool last, SegmentResult& result);

 private:
  void resampled(SegmentResult& result);
  void gated(SegmentResult& result);
  // The segment's own samples, decided, into `result`.
  void use(const float* samples, const std::uint8_t* exact, std::size_t count,
           SegmentResult& result);

  SegmentPlan::Segment place_;
  SegmentStages stages_;
  std::unique_ptr<codec::Resampler> resampler_;
  std::size_t most_input_;       // the input taken at a time
  std::int64_t next_resampled_;  // the sound's sample the resampler makes next
  std::int64_t next_gated_;      // and the gate
  SilenceGate gate_;
  Quantiser quantiser_;
  std::vector<float> made_;
  std::vector<float> ready_;
  std::vector<std::uint8_t> exact_;
  // Decided samples after the segment's own end, the sound's if it ends in this segment.
  std::vector<float> beyond_;
  std::vector<std::uint8_t> beyond_exact_;
};

}  // namespace sndconv
