#pragma once
// A sine fitted by least squares to a sound's samples: its frequency, its amplitude and what is
// left (noise and distortion, the SINAD).

#include <cmath>
#include <vector>

namespace sndconv::test_support {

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

}  // namespace sndconv::test_support
