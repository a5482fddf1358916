#pragma once
// Where no dither is needed, none is added: 8-bit dither over digital silence is a hiss half
// a step high, which the player's speaker makes heard between words, and over sound already
// on the 8-bit grid (an 8-bit file in stereo, a 16-bit file of 8-bit values) it is noise that
// the sound never had. Such samples are rounded exactly instead.
//
// The rule, each sample decided from the samples around it only (at most kReach each way),
// so that any part of a stream, given kReach samples beyond it on both sides, is decided as
// in the whole:
//   - a sample is on the grid when it lies within 1/1024 of a step of an 8-bit code; a run of
//     at least kShortestRun of them (longer than a zero crossing or the tail of the
//     resampler's filter can make) is taken exactly: a pause of exact zeros, or sound that
//     is 8-bit already;
//   - around such a run at the midpoint, silence goes on, up to kHold samples each way, for
//     as long as the level stays below 1/16 of a step. Noise far below a step (a noise floor
//     at -105 dBFS, a hum at -100 dBFS) therefore stays silent as a whole, where a gate on
//     the first rule alone would switch the dither on and off at every rise of it.
// At each edge of silence the level is below 1/16 of a step, so that leaving out the dither
// moves no byte by more than the dither itself would: the sound goes and comes back with no
// click.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sndconv {

class SilenceGate {
 public:
  // The output samples of a run on the grid before it is taken exactly.
  static constexpr std::size_t kShortestRun = 64;
  // How far silence goes on each way from such a run at the midpoint, while it stays low.
  static constexpr std::size_t kHold = 4096;
  // The farthest sample, each way, that a sample's decision depends on.
  static constexpr std::size_t kReach = kHold + kShortestRun - 1;
  // The most a sample on the grid lies from its code, full scale ±1.
  static constexpr float kOnGrid = 1.0F / (128.0F * 1024.0F);
  // The most a sample of held silence lies from zero.
  static constexpr float kLow = 1.0F / (128.0F * 16.0F);

  // Takes `count` samples; appends to `ready` those decided, and to `exact` one flag each
  // (1: no dither). Samples are held back until no later sample can change their decision.
  void take(const float* samples, std::size_t count, std::vector<float>& ready,
            std::vector<std::uint8_t>& exact);
  // The end of the samples: what is held back is given, decided.
  void finish(std::vector<float>& ready, std::vector<std::uint8_t>& exact);

 private:
  // A held sample's flags.
  static constexpr std::uint8_t kIsLow = 1;     // within kLow of zero
  static constexpr std::uint8_t kIsOnGrid = 2;  // within kOnGrid of a code
  static constexpr std::uint8_t kIsAnchor = 4;  // in a long enough run on the grid
  static constexpr std::uint8_t kIsExact = 8;   // decided: no dither

  void take_part(const float* samples, std::size_t count, std::vector<float>& ready,
                 std::vector<std::uint8_t>& exact);
  void decide(std::size_t at);
  void release(std::size_t count, std::vector<float>& ready, std::vector<std::uint8_t>& exact);

  // The samples not yet given and their flags, from number `first_held_`. A sample is given
  // once no later one can change its decision: kReach behind the newest, or before a sample
  // that is neither low nor on the grid, past which no run or hold reaches back.
  std::vector<float> held_;
  std::vector<std::uint8_t> flags_;
  std::uint64_t first_held_ = 0;
  std::uint64_t run_start_ = 0;    // where the present run on the grid began
  bool in_run_ = false;            // the last sample was on the grid
  bool after_anchor_ = false;      // a low anchor lies behind, with only low samples since
  std::uint64_t last_anchor_ = 0;  // the last low anchor's number
};

}  // namespace sndconv
