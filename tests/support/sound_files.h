#pragma once
// Sound files for the tests, written by libsndfile itself: given frames, or a sine of a given
// frequency and level, in any format it writes; and RIFF WAVE files put together byte by byte,
// for the fields no library writes as a test wants them. FFmpeg's formats:
// support/encoded_fixture.h.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace sndconv::test_support {

struct SineFile {
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  int rate = 44100;
  int channels = 2;
  double seconds = 1.0;
  double frequency = 1000.0;
  double level_db = -1.0;  // dBFS
};

// Interleaved frames (double, float or 16-bit) as a file of `format`, with `channel_map` as
// its channel map if it is not empty. libsndfile scales 16-bit values to the file's width
// exactly (8 and 24 bits too), and no float.
template <typename Sample>
void write_frames(const std::filesystem::path& path, int format, int rate, int channels,
                  const std::vector<Sample>& samples, const std::vector<int>& channel_map = {}) {
  static_assert(std::is_same_v<Sample, double> || std::is_same_v<Sample, float> ||
                std::is_same_v<Sample, short>);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(std::string("sf_open: ") + sf_strerror(nullptr));
  if (!channel_map.empty() &&
      sf_command(file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(channel_map.data()),
                 static_cast<int>(channel_map.size() * sizeof(int))) != SF_TRUE) {
    sf_close(file);
    throw std::runtime_error("libsndfile refuses the channel map");
  }
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  sf_count_t written = 0;
  if constexpr (std::is_same_v<Sample, double>) {
    written = sf_writef_double(file, samples.data(), frames);
  } else if constexpr (std::is_same_v<Sample, float>) {
    written = sf_writef_float(file, samples.data(), frames);
  } else {
    written = sf_writef_short(file, samples.data(), frames);
  }
  sf_close(file);
  if (written != frames) throw std::runtime_error("libsndfile wrote fewer frames");
}

inline void write_sine(const std::filesystem::path& path, const SineFile& spec) {
  const double amplitude = std::pow(10.0, spec.level_db / 20.0);
  const auto frames = static_cast<std::size_t>(std::llround(spec.seconds * spec.rate));
  std::vector<double> samples(frames * static_cast<std::size_t>(spec.channels));
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double value =
        amplitude * std::sin(2 * M_PI * spec.frequency * static_cast<double>(frame) / spec.rate);
    for (int channel = 0; channel < spec.channels; ++channel) {
      samples[frame * static_cast<std::size_t>(spec.channels) + static_cast<std::size_t>(channel)] =
          value;
    }
  }
  write_frames(path, spec.format, spec.rate, spec.channels, samples);
}

}  // namespace sndconv::test_support
