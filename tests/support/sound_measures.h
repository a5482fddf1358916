#pragma once
// Conversions through the core in memory, and the measures the tests take of their output
// (the sine's fit is support/sine_fit.h's).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/snd_header.h"
#include "convert/sound_conversion.h"
#include "failure/stop_check.h"
#include "support/memory_streams.h"
#include "support/sine_fit.h"
#include "support/whole_file.h"

namespace sndconv::test_support {

using test_support::NeverStop;

struct InMemory {
  SoundResult result;
  std::string bytes;  // the whole .snd file
};

// The file at `path` converted through the core, in memory.
inline InMemory convert_file(const std::filesystem::path& path, std::optional<int> rate,
                             const SoundSettings& settings = {}) {
  test_support::MemorySource source(test_support::read_file(path));
  test_support::MemorySink sink;
  NeverStop go_on;
  InMemory converted;
  converted.result = convert_sound(source, sink, Job{path, "", "sine", rate}, settings, go_on);
  EXPECT_TRUE(sink.closed);
  converted.bytes = sink.bytes;
  return converted;
}

// A .snd file's samples as levels: (byte − 128) / 128.
inline std::vector<double> levels_of(const std::string& snd) {
  std::vector<double> levels;
  for (std::size_t i = SndHeader::kSize; i < snd.size(); ++i) {
    levels.push_back((static_cast<unsigned char>(snd[i]) - 128.0) / 128.0);
  }
  return levels;
}

using test_support::fit_sine;
using test_support::residual_power;
using test_support::SineFit;
using test_support::steady_part;

// The best SINAD that 8 bits with triangular dither allow, for a sine of `amplitude`: the
// rounding's noise (1/12 of a step squared) and the dither's (2/12).
inline double sinad_ceiling_db(double amplitude) {
  const double step = 1.0 / 128;
  return 10 * std::log10((amplitude * amplitude / 2) / (step * step * 3 / 12));
}

}  // namespace sndconv::test_support
