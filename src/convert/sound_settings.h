#pragma once
// The level of a conversion, as the command line's options give it. Nothing set: the level
// of the input, as it is.

#include <optional>

namespace sndconv {

struct SoundSettings {
  // Scales the whole file so that its peak, mixed down and resampled, lands at this level in
  // dB below full scale (a first pass over the input measures it).
  std::optional<double> peak_db;
  // A fixed gain in dB (clipping counted); with peak_db unset.
  std::optional<double> gain_db;
};

}  // namespace sndconv
