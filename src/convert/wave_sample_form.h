#pragma once
// The form of a RIFF WAVE file's samples, as its format block gives it: what the copy of the
// dialogue's RIFF path keeps as it is, and what tells whether the player can play that.

#include <optional>
#include <string_view>

namespace sndconv {

struct WaveSampleForm {
  int format_tag = 0;  // 1: integer PCM, 3: floating point; an extensible block's sub-format
  int bits_per_sample = 0;
};

inline constexpr int kWavePcm = 1;
inline constexpr int kWaveFloat = 3;

// The form from the "fmt " chunk among the chunks of `header` (a file's first bytes, from
// "RIFF" on); nothing when the chunk or its fields lie beyond them.
std::optional<WaveSampleForm> wave_sample_form(std::string_view header);

// Samples the player plays as they are: 8-bit integer PCM (or narrower).
inline bool is_playable_as_is(const WaveSampleForm& form) {
  return form.format_tag == kWavePcm && form.bits_per_sample <= 8;
}

}  // namespace sndconv
