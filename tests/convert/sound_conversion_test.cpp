// The real conversion on files of every kind the codec reads, measured: a sine must come out
// as that sine, at the right length, with no more noise than 8 bits with dither allow.

#include "convert/sound_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/player_rates.h"
#include "convert/snd_format.h"
#include "convert/sound_fixtures.h"
#include "ending/stop_check.h"
#include "support/memory_streams.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

struct NeverStop final : StopCheck {
  int stop_status() override { return 0; }
};

struct InMemory {
  SoundResult result;
  std::string bytes;
};

// The file at `path` converted through the core, in memory.
InMemory convert_file(const std::filesystem::path& path, std::optional<int> rate) {
  test_support::MemorySource source(test_support::read_file(path));
  test_support::MemorySink sink;
  NeverStop go_on;
  InMemory converted;
  converted.result = convert_sound(source, sink, Job{path, "", "sine", rate}, go_on);
  EXPECT_TRUE(sink.closed);
  converted.bytes = sink.bytes;
  return converted;
}

using test::SineFile;
using test::write_frames;
using test_support::TempDirectory;
using test_support::write_file;

struct SineFit {
  double frequency = 0;
  double snr_db = 0;
};

// Least squares a·sin + b·cos + c at `frequency`; gives the residual's power.
double residual_power(const std::vector<double>& x, double frequency, double rate,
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
SineFit fit_sine(const std::vector<double>& x, double guess, double rate) {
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
  return fit;
}

struct Converted {
  SndFields fields;
  std::vector<double> samples;  // (byte − 128) / 128
  SoundResult result;
};

Converted convert(const TempDirectory& dir, const SineFile& spec, const std::string& name,
                  std::optional<int> rate = std::nullopt) {
  write_sine(dir / name, spec);
  Converted converted;
  const InMemory in_memory = convert_file(dir / name, rate);
  converted.result = in_memory.result;
  const std::string& bytes = in_memory.bytes;
  const auto fields = parse_snd_header(bytes);
  EXPECT_TRUE(fields.has_value());
  if (fields) converted.fields = *fields;
  for (std::size_t i = SndHeader::kSize; i < bytes.size(); ++i) {
    converted.samples.push_back((static_cast<unsigned char>(bytes[i]) - 128.0) / 128.0);
  }
  return converted;
}

// The middle 90%: the start and end of a sine cut off at once are no steady tone.
std::vector<double> steady_part(const std::vector<double>& samples) {
  const std::size_t edge = samples.size() / 20;
  return {samples.begin() + static_cast<std::ptrdiff_t>(edge),
          samples.end() - static_cast<std::ptrdiff_t>(edge)};
}

TEST(SoundConversion, SinesKeepTheirFrequencyLengthAndQuality) {
  struct Case {
    std::string label;
    SineFile spec;
    int out_rate;
  };
  const std::vector<Case> cases = {
      {"44100 16-bit stereo", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2.0, 1000, -1}, 22000},
      {"48000 24-bit mono", {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 2.0, 1000, -1}, 11000},
      {"8000 8-bit", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 2.0, 1000, -1}, 11000},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const Converted out = convert(dir, c.spec, "in.wav", c.out_rate);
    EXPECT_EQ(out.fields.rate, c.out_rate) << c.label;
    EXPECT_EQ(out.fields.name, "sine");
    EXPECT_EQ(out.fields.length_field, static_cast<std::int32_t>(out.samples.size()) + 1);
    const double expected_count = c.spec.seconds * c.spec.rate * c.out_rate / c.spec.rate;
    EXPECT_NEAR(static_cast<double>(out.samples.size()), expected_count, 2.0) << c.label;
    const SineFit fit = fit_sine(steady_part(out.samples), 1000, c.out_rate);
    EXPECT_NEAR(fit.frequency, 1000, 1.0) << c.label;  // within 0.1%
    EXPECT_GE(fit.snr_db, 42.0) << c.label;
    EXPECT_EQ(out.result.clipped, 0U) << c.label;
    RecordProperty(c.label + " SNR dB", std::to_string(fit.snr_db));
    std::printf("%s -> %d: SNR %.2f dB, %.4f Hz, %zu samples\n", c.label.c_str(), c.out_rate,
                fit.snr_db, fit.frequency, out.samples.size());
  }
}

TEST(SoundConversion, EveryFormatTheLibraryReadsIsConverted) {
  struct Case {
    std::string file;
    int format;
    int rate = 44100;
  };
  const std::vector<Case> cases = {
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
      {"sound.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"sound.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
      {"sound.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const Converted out = convert(dir, {c.format, c.rate, 2, 1.0, 1000, -6}, c.file);
    EXPECT_EQ(out.fields.rate, 22000) << c.file;
    EXPECT_NEAR(static_cast<double>(out.samples.size()), 22000, 2) << c.file;
    const SineFit fit = fit_sine(steady_part(out.samples), 1000, 22000);
    EXPECT_NEAR(fit.frequency, 1000, 1.0) << c.file;
    // Lossy Vorbis adds its own noise; 6 dB below full scale costs 5 dB of the 8 bits'.
    EXPECT_GE(fit.snr_db, 35.0) << c.file;
  }
}

TEST(SoundConversion, ChannelsAreMixedToTheirMeanAndClippingIsCounted) {
  TempDirectory dir;
  // Left and right in opposite phase: their mean is silence, their sum alone would not be.
  std::vector<double> opposite;
  for (int i = 0; i < 22000; ++i) {
    const double value = 0.5 * std::sin(2 * M_PI * 440 * i / 22000.0);
    opposite.push_back(value);
    opposite.push_back(-value);
  }
  write_frames(dir / "opposite.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 2, opposite);
  const std::string bytes = convert_file(dir / "opposite.wav", 22000).bytes;
  ASSERT_EQ(bytes.size(), SndHeader::kSize + 22000);
  for (std::size_t i = SndHeader::kSize; i < bytes.size(); ++i) {
    ASSERT_NEAR(static_cast<unsigned char>(bytes[i]), 128, 1) << i;  // the dither alone
  }

  // A float file beyond full scale: every sample of the loud part is clamped, before the
  // resampler, and counted apart from the quantiser's clipping.
  const Converted loud = convert(dir, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22000, 1, 0.5, 1000, 6},
                                 "loud.wav", 22000);
  EXPECT_GT(loud.result.clamped, 1000U);
  EXPECT_LT(loud.result.clamped, 11000U);
  EXPECT_EQ(loud.result.not_numbers, 0U);
}

TEST(SoundConversion, AFileTheCodecCannotReadFailsBeforeAnyOutput) {
  test_support::MemorySource source("plain bytes, no sound file");
  test_support::MemorySink sink;
  NeverStop go_on;
  try {
    convert_sound(source, sink, Job{"text.raw", "", "x", std::nullopt}, go_on);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::BadFileMode);
    EXPECT_FALSE(failure.detail().empty());  // the library's reason
  }
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(SoundConversion, DefaultRateIsTheSmallestAtOrAboveTheInputs) {
  const std::pair<int, int> cases[] = {{44100, 22000}, {22050, 22000}, {22000, 22000},
                                       {11025, 11000}, {11000, 11000}, {8000, 11000},
                                       {5500, 5500},   {4000, 5500},   {96000, 22000}};
  for (const auto& [input, output] : cases) EXPECT_EQ(default_rate_for(input), output) << input;
}

}  // namespace
}  // namespace sndconv
