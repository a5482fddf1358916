#pragma once
// Where a sound is cut into segments that are resampled, gated and quantised apart. The cuts
// lie at fixed output samples (every `length`, whatever the number of threads), so the bytes
// never depend on how many threads did the work. Each segment's resampler starts afresh far
// enough before the segment, and is fed far enough past it, that the samples near the joins
// are the ones an uncut resampler makes (to a float's rounding); the gate sees its window on
// both sides too. A resampler's start lies on the rates' common grid (a whole number of input
// samples that makes a whole number of output samples), so its outputs fall on the same
// instants as the uncut ones.

#include <cstdint>

namespace sndconv {

// The segments' length in output samples: about 12 s at 22000 Hz, long enough that their
// overlaps cost under one percent, short enough that a few per thread stay a few megabytes.
inline constexpr std::int64_t kSegmentLength = std::int64_t{1} << 18;

class SegmentPlan {
 public:
  // `gate_reach`: the output samples on each side that a gate's decision looks at;
  // `resampler_reach`: the input samples on each side that one output sample depends on.
  SegmentPlan(int input_rate, int output_rate, std::int64_t length, std::int64_t gate_reach,
              std::int64_t resampler_reach);

  // False when the rates make the sound one segment: a grid or a resampler's reach too long
  // for segments of the usual length to be cheap.
  bool cuts() const { return cuts_; }

  struct Segment {
    std::int64_t first_output = 0;     // its own samples start here
    std::int64_t end_output = 0;       // and end here (the last segment's: at the sound's end)
    std::int64_t first_gated = 0;      // the samples its gate sees start here
    std::int64_t end_gated = 0;        // and end here (the last's: at the sound's end)
    std::int64_t first_input = 0;      // its resampler starts at this input frame
    std::int64_t first_resampled = 0;  // which makes this output sample first
    std::int64_t end_input = 0;        // the input it needs, unless it is the last
  };
  Segment segment(std::int64_t index) const;

 private:
  // The input frames before output sample `output`'s instant, rounded down or up.
  std::int64_t input_before(std::int64_t output) const;
  std::int64_t input_after(std::int64_t output) const;

  std::int64_t input_unit_;   // the rates' grid: this many input frames make
  std::int64_t output_unit_;  // exactly this many output samples
  std::int64_t length_;
  std::int64_t gate_reach_;
  std::int64_t resampler_reach_;
  bool cuts_ = false;
};

}  // namespace sndconv
