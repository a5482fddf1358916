#pragma once
// Conversions through the core in memory, and the measures the tests take of their output: a
// sine fitted by least squares gives its frequency, its amplitude and what is left (noise and
// distortion, the SINAD).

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
#include "support/whole_file.h"

namespace sndconv::test {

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

struct SineFit {
  double frequency = 0;
  double snr_db = 0;
  double amplitude = 0;  // full scale 1
};

// Least squares a·sin + b·cos + c at `frequency`; gives the residual's power.
inline double residual_power(const std::vector<double>& x, double frequency, double rate,
                             double* signal_power = nullptr) {
  double ss = 0, sc = 0, cc = 0, s1 = 0, c1 = 0, xs = 0, xc = 0, x1 = 0;
  const auto n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
    const double s = std::sin(phase), c = std::cos(phase);
    ss += s * s; sc += s * c; cc += c * c; s1 += s; c1 += c;
    xs += x[i] * s; xc += x[i] * c; x1 += x[i];
  }
  // Solves the 3×3 normal equations by Cramer's rule.
  const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
  const double r[3] = {xs, xc, x1};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  double coef[3];
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i] : m[i][j];
    coef[k] = det(mk) / d;
  }
  double residual = 0, signal = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
    const double fitted = coef[0] * std::sin(phase) + coef[1] * std::cos(phase);
    signal += fitted * fitted;
    const double error = x[i] - fitted - coef[2];
    residual += error * error;
  }
  if (signal_power != nullptr) *signal_power = signal / n;
  return residual / n;
}

// The best sine near `guess`: a scan of ±1% finds the main lobe, a golden-section search
// on the residual finds its bottom; and the sine's SNR.
inline SineFit fit_sine(const std::vector<double>& x, double guess, double rate) {
  const double span = rate / static_cast<double>(x.size());  // the main lobe's half width
  double best = guess, best_residual = residual_power(x, guess, rate);
  for (double f = guess * 0.99; f <= guess * 1.01; f += span / 4) {
    const double residual = residual_power(x, f, rate);
    if (residual < best_residual) {
      best_residual = residual;
      best = f;
    }
  }
  double low = best - span / 4, high = best + span / 4;
  const double golden = (std::sqrt(5.0) - 1) / 2;
  for (int step = 0; step < 60; ++step) {
    const double a = high - golden * (high - low), b = low + golden * (high - low);
    if (residual_power(x, a, rate) < residual_power(x, b, rate)) high = b; else low = a;
  }
  SineFit fit;
  fit.frequency = (low + high) / 2;
  double signal = 0;
  const double noise = residual_power(x, fit.frequency, rate, &signal);
  fit.snr_db = 10 * std::log10(signal / noise);
  fit.amplitude = std::sqrt(2 * signal);
  return fit;
}

// The middle 90%: the start and end of a sine cut off at once are no steady tone.
inline std::vector<double> steady_part(const std::vector<double>& samples) {
  const std::size_t edge = samples.size() / 20;
  return {samples.begin() + static_cast<std::ptrdiff_t>(edge),
          samples.end() - static_cast<std::ptrdiff_t>(edge)};
}

// The best SINAD that 8 bits with triangular dither allow, for a sine of `amplitude`: the
// rounding's noise (1/12 of a step squared) and the dither's (2/12).
inline double sinad_ceiling_db(double amplitude) {
  const double step = 1.0 / 128;
  return 10 * std::log10((amplitude * amplitude / 2) / (step * step * 3 / 12));
}

}  // namespace sndconv::test
