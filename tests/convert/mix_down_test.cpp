// The mix-down by the channel map: the low-frequency effects channel is left out and the
// others are averaged, by their own number; without a map every channel counts.

#include "convert/mix_down.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/sound_files.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

// Writes a second of a 1000 Hz tone at `amplitude` on channel `loud` only, with `map` as the
// file's channel map if it is not empty.
void write_tone_on(const std::filesystem::path& path, int format, int channels, int loud,
                   double amplitude, const std::vector<int>& map) {
  std::vector<double> frames(44100 * static_cast<std::size_t>(channels), 0.0);
  for (std::size_t i = 0; i < 44100; ++i) {
    frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(loud)] =
        amplitude * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 44100);
  }
  test_support::write_frames(path, format, 44100, channels, frames, map);
}

TEST(MixDown, TheEffectsChannelIsLeftOutAndTheOthersAveraged) {
  const std::vector<int> surround = {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,
                                     SF_CHANNEL_MAP_CENTER,    SF_CHANNEL_MAP_LFE,
                                     SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
  constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  constexpr int kWavex = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
  constexpr int kAiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  struct Case {
    std::string label;
    int format;
    int channels;
    int loud;
    std::vector<int> map;
    double share;  // of the tone's amplitude in the mix
  };
  const std::vector<Case> cases = {
      {"stereo, left only", kWav, 2, 0, {}, 1.0 / 2},
      {"3 channels, no map", kWav, 3, 2, {}, 1.0 / 3},
      {"6 channels, no map: the mean", kWav, 6, 2, {}, 1.0 / 6},
      {"5.1 centre only", kWavex, 6, 2, surround, 1.0 / 5},
      {"5.1 AIFF centre only", kAiff, 6, 2, surround, 1.0 / 5},
      {"5.1 effects only", kWavex, 6, 3, surround, 0},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_tone_on(dir / "in.wav", c.format, c.channels, c.loud, 0.9, c.map);
    const test_support::InMemory out = test_support::convert_file(dir / "in.wav", 22000);
    const std::vector<double> levels = test_support::levels_of(out.bytes);
    ASSERT_NEAR(static_cast<double>(levels.size()), 22000, 2) << c.label;
    if (c.share == 0) {
      double power = 0;
      for (const double level : levels) power += level * level;
      // Below one step (1/128) RMS: the dither alone.
      EXPECT_LT(std::sqrt(power / static_cast<double>(levels.size())), 1.0 / 128) << c.label;
      continue;
    }
    const test_support::SineFit fit =
        test_support::fit_sine(test_support::steady_part(levels), 1000, 22000);
    EXPECT_NEAR(fit.amplitude, 0.9 * c.share, 0.9 * c.share * 0.02) << c.label;
  }
}

// A map of effects channels only, or one of another size than the channels: the mean of all.
TEST(MixDown, WeightsFromTheMap) {
  struct Case {
    std::vector<bool> map;
    std::vector<float> frame;
    float mono;
  };
  const Case cases[] = {
      {{false, true, false}, {0.3F, 0.6F, 0.9F}, 0.6F},  // (0.3 + 0.9) / 2
      {{true, true, true}, {0.3F, 0.6F, 0.9F}, 0.6F},
      {{true}, {0.3F, 0.6F, 0.9F}, 0.6F},
      {{true, false, false}, {0.3F, 0.6F, 0.9F}, 0.75F},
      {{}, {0.2F, 0.6F}, 0.4F},
      {{true, false}, {0.2F, 0.6F}, 0.6F},  // stereo: each channel its own weight
      {{false, true}, {0.2F, 0.6F}, 0.2F},
      {{true, false, false, false}, {0.2F, 0.6F}, 0.4F},  // a map longer than the channels
  };
  for (const Case& c : cases) {
    std::vector<float> mono;
    MixDown(static_cast<int>(c.frame.size()), c.map).mix(c.frame.data(), 1, mono);
    EXPECT_FLOAT_EQ(mono.at(0), c.mono) << c.frame.size() << " channels, map of " << c.map.size();
  }
}

}  // namespace
}  // namespace sndconv
