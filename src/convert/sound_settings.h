#pragma once
// The level of a conversion, as the command line's options give it. Nothing set: the level
// of the input, as it is.

#include <optional>

namespace sndconv {

struct SoundSettings {
  // Scales the whole file so that its peak, mixed down and resampled, lands at this level in
  // dB below full scale (a first pass over the input measures it), or at the highest the
  // dither leaves room for, -0.10 dBFS, where that is lower; raised by kMostGainDb at most.
  std::optional<double> peak_db;
  // A fixed gain in dB (clipping counted); with peak_db unset.
  std::optional<double> gain_db;
  // The peak of the samples made, for a report: measured only when asked for.
  bool reports_peak = false;
};

// The most a gain or --norm changes the level: beyond it a file is silence or all clipping,
// and a file --norm would raise further is nearly silent, mostly its own noise.
inline constexpr double kMostGainDb = 60;

}  // namespace sndconv
