#pragma once
// The real conversion of a sound file of any format the codec reads: its samples made safe,
// its channels mixed down to their mean, the rate changed to one the player plays, 8-bit
// unsigned samples with dither (and none over digital silence). Decoded in blocks and worked
// on in segments, a few at a time, so memory does not grow with the file. An 8-bit mono
// input already at the output's rate is copied.

#include <cstdint>
#include <optional>
#include <string>

#include "convert/job.h"
#include "convert/sample_levels.h"
#include "convert/segment_plan.h"
#include "convert/sound_settings.h"

namespace sndconv {

class RewritableSink;
class ProgressListener;
class SeekableSource;
class StopCheck;
class WorkPool;

// Where a sound's rate or channel count first changes (its parts converted each from its own).
struct ShapeChange {
  double at_seconds = 0;  // of the input's time
  int from_rate = 0;
  int to_rate = 0;
  int from_channels = 0;
  int to_channels = 0;
};

// A conversion that was done, and what the input turned out to be.
struct SoundResult : JobResult {
  int input_rate = 0;
  std::int64_t input_frames = 0;     // the frames decoded
  std::int64_t expected_frames = 0;  // the frames the input's header gives (0: not given)
  // The same, or a length its decoder does not trust: for the progress and to tell a file
  // that holds less than it claims, never for a refusal.
  std::int64_t length_hint = 0;
  std::string decode_error;          // the decoder's reason for ending early, if it did
  std::uint64_t not_numbers = 0;     // input samples that were NaN, made silence
  std::uint64_t infinite = 0;        // input samples infinite or beyond +120 dBFS, made silence
  std::uint64_t samples_guarded = 0;  // input samples looked at for those (float ones only)
  double gain_db = 0;                // the gain applied (of --norm or --gain)
  // The largest magnitude of the samples made, after the gain and before the dither (full
  // scale 1), where the settings asked for it.
  std::optional<double> peak;
  // Where --norm measured a peak set by a few input samples far above the rest: those.
  std::optional<LonePeak> lone_peak;
  bool gain_limited = false;         // --norm raised a nearly silent file by its most only
  bool copied = false;               // 8-bit samples at the output's rate, taken as they are
  bool data_size_zero = false;       // a WAV's data size said 0: read to the end
  std::optional<ShapeChange> change;  // the first change of rate or channels, if any
  std::int64_t damaged_frames = 0;   // frames the decoder passed over as damaged,
  double damaged_silence = 0;        // and the seconds of silence given in their place
  std::string decoder;               // what decoded the input (-v tells it)
};

// How the work on a long sound is spread: the segments it is cut into (of this many output
// samples; the tests try others) go to the pool's threads, none: to the converting thread.
struct SegmentSpread {
  WorkPool* pool = nullptr;
  std::int64_t segment_length = kSegmentLength;
};

// Reads `input` from its start and writes the .snd file to `output` (the header's place is
// kept and written last, at offset 0; `output` is closed at the end). Failures:
//   NotDecodable         no decoder reads the input, not one sample of it decodes, or its
//                        header gives no rate (DecodeFailure: the detail holds the
//                        decoders' reasons); nothing is written then
//   RateRefused          the resampler refuses the rates
//   TooLong              the output would be too long for a .snd file: raised before any
//                        decoding where a count made of the bytes shows it, else once the
//                        decoded frames pass the limit, counted before the output is made
//                        where a claim or the input's density says they may (LengthWatch)
//   CodecFailed          the resampler failed part way
// An input that ends early or fails to decode part way is not a failure: what was decoded is
// converted, and the result says so. A length a header claims is a hint: an input that holds
// less is converted to its end, one that holds more is converted to its end all the same.
// `progress`, if any, is told the share of the input's frames done.
// `settings` sets the level; a peak to normalise to makes two passes over the input (a pipe
// is read whole first, into the source's own keeping).
SoundResult convert_sound(SeekableSource& input, RewritableSink& output, const Job& job,
                          const SoundSettings& settings, StopCheck& stop,
                          ProgressListener* progress = nullptr, const SegmentSpread& spread = {});
// At the input's own level.
SoundResult convert_sound(SeekableSource& input, RewritableSink& output, const Job& job, StopCheck& stop,
                          ProgressListener* progress = nullptr);

// The most sample bytes a .snd file holds: its length field is one more, in 32 signed bits.
inline constexpr std::uint64_t kMostSampleBytes = 2147483646;

}  // namespace sndconv
