// The mix-down by the channel map: each channel weighted by its place, the low-frequency
// effects channel left out; without a map every channel counts alike.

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

// Writes a second of a 1000 Hz tone at `amplitude` on the channels `loud` only, with `map` as
// the file's channel map if it is not empty.
void write_tone_on(const std::filesystem::path& path, int format, int channels,
                   const std::vector<int>& loud, double amplitude, const std::vector<int>& map) {
  std::vector<double> frames(44100 * static_cast<std::size_t>(channels), 0.0);
  for (std::size_t i = 0; i < 44100; ++i) {
    for (const int channel : loud) {
      frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] =
          amplitude * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 44100);
    }
  }
  test_support::write_frames(path, format, 44100, channels, frames, map);
}

const std::vector<int> kSurround = {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,
                                    SF_CHANNEL_MAP_CENTER,    SF_CHANNEL_MAP_LFE,
                                    SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWavex = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
constexpr int kAiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The tone's amplitude in the converted file, or its RMS where it is nothing but dither.
double mixed_amplitude(int format, int channels, const std::vector<int>& loud,
                       const std::vector<int>& map, bool tone = true) {
  TempDirectory dir;
  write_tone_on(dir / "in.wav", format, channels, loud, 0.5, map);
  const std::vector<double> levels = test_support::levels_of(test_support::convert_file(dir / "in.wav", 22000).bytes);
  EXPECT_NEAR(static_cast<double>(levels.size()), 22000, 2);
  if (!tone) {
    double power = 0;
    for (const double level : levels) power += level * level;
    return std::sqrt(power / static_cast<double>(levels.size()));
  }
  return test_support::fit_sine(test_support::steady_part(levels), 1000, 22000).amplitude;
}

// 5.1's weights: left and right 1, the centre √2, the surrounds 1/√2, over their sum.
const double kFiveOneSum = 2 + 2 * std::sqrt(2.0);

TEST(MixDown, EachChannelByItsPlaceAndTheEffectsChannelLeftOut) {
  struct Case {
    std::string label;
    int format;
    int channels;
    std::vector<int> loud;
    std::vector<int> map;
    double share;  // of the tone's amplitude in the mix
  };
  const std::vector<Case> cases = {
      {"stereo, left only", kWav, 2, {0}, {}, 1.0 / 2},
      {"stereo, both", kWav, 2, {0, 1}, {}, 1.0},
      {"3 channels, no map", kWav, 3, {2}, {}, 1.0 / 3},
      {"6 channels, no map: the mean", kWav, 6, {2}, {}, 1.0 / 6},
      {"5.1 centre only", kWavex, 6, {2}, kSurround, std::sqrt(2.0) / kFiveOneSum},
      {"5.1 AIFF centre only", kAiff, 6, {2}, kSurround, std::sqrt(2.0) / kFiveOneSum},
      {"5.1 left only", kWavex, 6, {0}, kSurround, 1 / kFiveOneSum},
      {"5.1 rear right only", kWavex, 6, {5}, kSurround, std::sqrt(0.5) / kFiveOneSum},
      {"5.1 FLAC in its fixed order, centre only", kFlac, 6, {2}, {},
       std::sqrt(2.0) / kFiveOneSum},
      {"3-channel FLAC: left, right, centre", kFlac, 3, {2}, {},
       std::sqrt(2.0) / (2 + std::sqrt(2.0))},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(mixed_amplitude(c.format, c.channels, c.loud, c.map), 0.5 * c.share,
                0.5 * c.share * 0.02)
        << c.label;
  }
  // Below one step (1/128) RMS: the dither alone.
  EXPECT_LT(mixed_amplitude(kWavex, 6, {3}, kSurround, false), 1.0 / 128) << "5.1 effects only";
}

// What a listener hears: a centre 3 dB under a phantom centre of left and right at its level
// (each as loud in the room), a surround as far under a front as its weight says.
TEST(MixDown, ACentreSitsThreeDecibelsUnderAPhantomCentre) {
  const auto db = [](double a, double b) { return 20 * std::log10(a / b); };
  const double centre = mixed_amplitude(kWavex, 6, {2}, kSurround);
  const double phantom = mixed_amplitude(kWavex, 6, {0, 1}, kSurround);
  EXPECT_NEAR(db(centre, phantom), -3.0, 0.2);
  const double left = mixed_amplitude(kWavex, 6, {0}, kSurround);
  const double rear_left = mixed_amplitude(kWavex, 6, {4}, kSurround);
  EXPECT_NEAR(db(rear_left, left), -3.0, 0.2);
}

// A map of effects channels only, or one of another size than the channels: the mean of all.
// Full scale on every channel at once is full scale at most.
TEST(MixDown, WeightsFromTheMap) {
  using codec::ChannelPlace;
  constexpr ChannelPlace F = ChannelPlace::Front;
  constexpr ChannelPlace C = ChannelPlace::Centre;
  constexpr ChannelPlace S = ChannelPlace::Surround;
  constexpr ChannelPlace L = ChannelPlace::LowFrequency;
  const float k51 = static_cast<float>(kFiveOneSum);
  struct Case {
    std::vector<ChannelPlace> map;
    std::vector<float> frame;
    float mono;
  };
  const Case cases[] = {
      {{F, L, F}, {0.3F, 0.6F, 0.9F}, 0.6F},  // (0.3 + 0.9) / 2
      {{L, L, L}, {0.3F, 0.6F, 0.9F}, 0.6F},
      {{L}, {0.3F, 0.6F, 0.9F}, 0.6F},
      {{L, F, F}, {0.3F, 0.6F, 0.9F}, 0.75F},
      {{}, {0.2F, 0.6F}, 0.4F},
      {{F, F}, {0.5F, -0.5F}, 0.0F},  // stereo: L = -R is silence
      {{L, F}, {0.2F, 0.6F}, 0.6F},   // each channel its own weight
      {{F, L}, {0.2F, 0.6F}, 0.2F},
      {{L, F, F, F}, {0.2F, 0.6F}, 0.4F},  // a map longer than the channels
      {{F, F, C, L, S, S}, {0, 0, 1, 0, 0, 0}, std::sqrt(2.0F) / k51},
      {{F, F, C, L, S, S}, {0, 0, 0, 0, 1, 0}, std::sqrt(0.5F) / k51},
  };
  for (const Case& c : cases) {
    std::vector<float> mono;
    MixDown(static_cast<int>(c.frame.size()), c.map).mix(c.frame.data(), 1, mono);
    EXPECT_NEAR(mono.at(0), c.mono, 1e-6) << c.frame.size() << " channels, map of " << c.map.size();
  }
  const std::vector<std::vector<ChannelPlace>> layouts = {
      {F, F}, {F, F, C}, {F, F, C, L, S, S}, {F, C, F, S, S, L}, {F, F, C, L, S, S, S, S},
      {C, C, C, S}};  // the last one's weights, each rounded to float, sum to a hair over 1
  for (const auto& layout : layouts) {
    const MixDown mix_down(static_cast<int>(layout.size()), layout);
    for (const float level : {1.0F, -1.0F}) {
      const std::vector<float> frame(layout.size(), level);
      std::vector<float> mono;
      mix_down.mix(frame.data(), 1, mono);
      EXPECT_LE(std::fabs(mono.at(0)), 1.0F) << layout.size() << " channels at " << level;
      EXPECT_NEAR(std::fabs(mono.at(0)), 1.0F, 1e-6) << layout.size() << " channels";
    }
  }
}

}  // namespace
}  // namespace sndconv
