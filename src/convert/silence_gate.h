#pragma once
// Where no dither is needed, none is added: 8-bit dither over digital silence is a hiss half
// a step high, which the player's speaker makes heard between words, and over sound already
// on the 8-bit grid (an 8-bit file in stereo, a 16-bit file of 8-bit values) it is noise that
// the sound never had. Such samples are rounded exactly instead.
//
// The rule, each sample decided from the samples around it only (at most reach(rate) each
// way), so that any part of a stream, given that many samples beyond it on both sides, is
// decided as in the whole:
//   - a sample is on the grid when it lies within 1/1024 of a step of an 8-bit code, or within
//     1/256 of a step of the midpoint (-90 dBFS, 42 dB under a step: under the dither's own
//     hiss even in the narrowest band an ear hears apart); a run of at least kShortestRun of
//     them (longer than a zero crossing or the tail of the resampler's filter can make) is
//     taken exactly: a pause of exact zeros or of noise that far down, or sound that is 8-bit
//     already;
//   - between two such runs at the midpoint no more than kBridge apart, silence goes on over
//     the gap if its level stays below 1/16 of a step. Noise that rises a little above
//     -90 dBFS now and then therefore stays silent as a whole, where a gate on the first
//     rule alone would switch the dither on and off at every rise of it.
// Silence never reaches out beyond the runs themselves: a quiet tail before a pause keeps its
// dither up to the pause, and a short dropout in a quiet tone mutes no more than itself.
// The times are the same at every rate. At each edge of silence the level is below 1/16 of a
// step, so that leaving out the dither moves no byte by more than the dither itself would:
// the sound goes and comes back with no click.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sndconv {

class SilenceGate {
 public:
  // The output samples of a run on the grid before it is taken exactly: a count, since what
  // it rules out (a sound's zero crossing, a filter's ringing) is a matter of samples.
  static constexpr std::size_t kShortestRun = 64;
  // The longest gap between two runs at the midpoint that silence bridges, in seconds.
  static constexpr double kBridgeSeconds = 0.010;
  // That gap at `rate` samples a second.
  static std::size_t bridge_at(int rate);
  // The farthest sample, each way, that a sample's decision depends on at `rate`.
  static std::size_t reach_at(int rate) { return bridge_at(rate) + kShortestRun; }
  // The most a sample on the grid lies from its code, full scale ±1.
  static constexpr float kOnGrid = 1.0F / (128.0F * 1024.0F);
  // The most a sample lies from the midpoint to count as on it.
  static constexpr float kQuiet = 1.0F / (128.0F * 256.0F);
  // The most a sample of held silence lies from zero.
  static constexpr float kLow = 1.0F / (128.0F * 16.0F);

  // A gate for samples at `rate` a second.
  explicit SilenceGate(int rate) : bridge_(bridge_at(rate)), reach_(reach_at(rate)) {}

  // Takes `count` samples; appends to `ready` those decided, and to `exact` one flag each
  // (1: no dither). Samples are held back until no later sample can change their decision.
  void take(const float* samples, std::size_t count, std::vector<float>& ready,
            std::vector<std::uint8_t>& exact);
  // The end of the samples: what is held back is given, decided.
  void finish(std::vector<float>& ready, std::vector<std::uint8_t>& exact);

 private:
  // A held sample's flags.
  static constexpr std::uint8_t kIsLow = 1;     // within kLow of zero
  static constexpr std::uint8_t kIsOnGrid = 2;  // within kOnGrid of a code, or kQuiet of 0
  static constexpr std::uint8_t kIsAnchor = 4;  // in a long enough run on the grid
  static constexpr std::uint8_t kIsExact = 8;   // decided: no dither

  void take_part(const float* samples, std::size_t count, std::vector<float>& ready,
                 std::vector<std::uint8_t>& exact);
  void decide(std::size_t at);
  // A run at the midpoint begins at held sample `at`: the gap back to the one before, if
  // short and low, is silence too.
  void bridge_back(std::size_t at);
  void release(std::size_t count, std::vector<float>& ready, std::vector<std::uint8_t>& exact);

  // The samples not yet given and their flags, from number `first_held_`. A sample is given
  // once no later one can change its decision: reach_ behind the newest, or before a sample
  // that is neither low nor on the grid, past which no run or bridge reaches back.
  std::vector<float> held_;
  std::vector<std::uint8_t> flags_;
  std::uint64_t first_held_ = 0;
  std::uint64_t run_start_ = 0;  // where the present run on the grid began
  bool in_run_ = false;          // the last sample was on the grid
  std::size_t bridge_;           // kBridgeSeconds in samples
  std::size_t reach_;
};

}  // namespace sndconv
