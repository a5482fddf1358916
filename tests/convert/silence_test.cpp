// No dither where none is needed: exact zeros for longer than the resampler's filter come out
// as the midpoint, noise far below a step stays silent as a whole instead of switching the
// dither on and off, sound on the 8-bit grid keeps its bytes, and the dither comes back with
// the sound, with no click.

#include "convert/silence_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "convert/quantiser.h"
#include "convert/snd_header.h"
#include "support/snd_bytes.h"
#include "support/sound_files.h"
#include "support/sound_measures.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

struct Gated {
  std::vector<float> samples;
  std::vector<std::uint8_t> exact;
};

constexpr std::size_t kRun = SilenceGate::kShortestRun;
constexpr float kStep = 1.0F / 128;
// The rates the gate is tried at, and the longest gap it bridges there: 10 ms at each.
constexpr int kRates[] = {5500, 11000, 22000};
std::size_t bridge_of(int rate) { return static_cast<std::size_t>(std::lround(rate / 100.0)); }

// A stretch of `count` samples of `level`, alternating in sign where `alternate`.
void add(std::vector<float>& samples, std::size_t count, float level, bool alternate = false) {
  for (std::size_t i = 0; i < count; ++i) samples.push_back(alternate && i % 2 ? -level : level);
}

struct GateCase {
  const char* what;
  std::vector<float> samples;
  std::vector<std::uint8_t> exact;  // expected
};

// Each case a stretch of sound around what is tried, the flags it should get at `rate`.
std::vector<GateCase> gate_cases(int rate) {
  std::vector<GateCase> cases;
  const auto make = [&](const char* what, auto build) {
    GateCase c{what, {}, {}};
    const auto part = [&](std::size_t count, float level, bool exact, bool alternate = false) {
      add(c.samples, count, level, alternate);
      c.exact.insert(c.exact.end(), count, exact ? 1 : 0);
    };
    build(part);
    cases.push_back(std::move(c));
  };
  const float loud = 0.2503F;          // off the grid
  const float low = kStep / 32;        // below the bridge's 1/16 step, off the grid
  const float just_on = kStep / 2048;  // within 1/1024 step of zero
  const std::size_t bridge = bridge_of(rate);
  make("a run on the grid one short", [&](auto part) {
    part(10, loud, false, true);
    part(kRun - 1, 0, false);
    part(10, loud, false, true);
  });
  make("a run long enough is exact, and low sound beside it keeps its dither", [&](auto part) {
    part(10, loud, false, true);
    part(300, low, false, true);
    part(kRun, just_on, true, true);
    part(300, low, false, true);
    part(10, loud, false, true);
  });
  make("a low gap of 10 ms between runs at the midpoint is bridged", [&](auto part) {
    part(10, loud, false, true);
    part(kRun, 0, true);
    part(bridge, low, true, true);
    part(kRun, 0, true);
    part(10, loud, false, true);
  });
  make("one sample longer is not", [&](auto part) {
    part(kRun, 0, true);
    part(bridge + 1, low, false, true);
    part(kRun, 0, true);
  });
  make("a level above 1/16 step breaks the bridge", [&](auto part) {
    part(kRun, 0, true);
    part(10, low, false, true);
    part(1, kStep / 8, false);
    part(10, low, false, true);
    part(kRun, 0, true);
  });
  make("sound on the grid elsewhere: exact, with no bridge", [&](auto part) {
    part(kRun, 5 * kStep, true, true);
    part(30, low, false, true);
    part(kRun, -3 * kStep, true);
    part(1, loud, false);
    part(kRun - 1, 7 * kStep, false);
    part(1, loud, false);
  });
  make("a run of 8-bit sound off the midpoint ends no bridge", [&](auto part) {
    part(kRun, 5 * kStep, true, true);
    part(10, low, false, true);
    part(kRun, 0, true);
  });
  make("a bridge reaches over a short run while it is low", [&](auto part) {
    part(kRun, 0, true);
    part(bridge / 2 - 5, low, true, true);
    part(10, 0, true);  // too short for a run of its own, bridged
    part(bridge / 2 - 5, low, true, true);
    part(kRun, 0, true);
  });
  return cases;
}

// `samples` at `rate` through a gate in blocks of `block`.
Gated gate_in_blocks(const std::vector<float>& samples, int rate, std::size_t block) {
  SilenceGate gate(rate);
  Gated gated;
  for (std::size_t at = 0; at < samples.size(); at += block) {
    gate.take(samples.data() + at, std::min(block, samples.size() - at), gated.samples,
              gated.exact);
  }
  gate.finish(gated.samples, gated.exact);
  return gated;
}

TEST(SilenceGate, RunsOnTheGridAreExactAndShortLowGapsBetweenSilencesBridged) {
  for (const int rate : kRates) {
    for (const GateCase& c : gate_cases(rate)) {
      for (const std::size_t block : {std::size_t{1}, std::size_t{7}, c.samples.size()}) {
        const Gated gated = gate_in_blocks(c.samples, rate, block);
        ASSERT_EQ(gated.samples, c.samples) << c.what;  // the same samples, in order
        EXPECT_EQ(gated.exact, c.exact) << c.what << " at " << rate << ", blocks of " << block;
      }
    }
  }
}

// Any part of a stream, gated with its reach more on each side, is decided as in the whole:
// a stream cut into parts that overlap by that much gets the whole's flags.
TEST(SilenceGate, APartWithItsReachIsDecidedAsInTheWhole) {
  for (const int rate : kRates) {
    std::vector<float> samples;
    for (const GateCase& c : gate_cases(rate))
      samples.insert(samples.end(), c.samples.begin(), c.samples.end());
    // And a noise floor that rises above the grid and falls back, far below a step.
    for (int i = 0; i < 30000; ++i) {
      samples.push_back(kStep / 700 *
                        static_cast<float>(std::sin(i * 0.37) * std::sin(i * 0.0011)));
    }
    const std::size_t reach = SilenceGate::reach_at(rate);
    const Gated whole = gate_in_blocks(samples, rate, 4096);
    for (std::size_t start = 0; start < samples.size(); start += 3001) {
      const std::size_t end = std::min(samples.size(), start + 3001);
      const std::size_t from = start > reach ? start - reach : 0;
      const std::size_t to = std::min(samples.size(), end + reach);
      const Gated part = gate_in_blocks({samples.begin() + static_cast<std::ptrdiff_t>(from),
                                         samples.begin() + static_cast<std::ptrdiff_t>(to)},
                                        rate, 1000);
      for (std::size_t i = start; i < end; ++i) {
        ASSERT_EQ(part.exact[i - from], whole.exact[i])
            << "sample " << i << " of part " << start << " at " << rate;
      }
    }
  }
}

TEST(Quantiser, ExactSamplesHaveNoDitherAndTheOthersKeepTheirNoise) {
  std::vector<float> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<float>(0.3 * std::sin(i * 0.05)));
  std::vector<std::uint8_t> exact(samples.size(), 0);
  std::fill(exact.begin() + 200, exact.begin() + 600, 1);
  std::string plain;
  std::string gated;
  Quantiser().quantise(samples.data(), samples.size(), plain);
  Quantiser().quantise(samples.data(), exact.data(), samples.size(), gated);
  ASSERT_EQ(gated.size(), plain.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (exact[i] != 0) {
      EXPECT_EQ(static_cast<unsigned char>(gated[i]), std::lround(samples[i] * 128 + 128)) << i;
    } else {
      EXPECT_EQ(gated[i], plain[i]) << i;
    }
  }
}

// The .snd file's sample bytes.
std::vector<int> sample_bytes(const std::string& snd) {
  std::vector<int> bytes;
  for (std::size_t i = SndHeader::kSize; i < snd.size(); ++i) {
    bytes.push_back(static_cast<unsigned char>(snd[i]));
  }
  return bytes;
}

// At each end of a run of silence (128 for longer than the gate's shortest), the byte next
// to it lies within one step of 128: the dither goes and comes back with no click.
void expect_no_click(const std::vector<int>& bytes, const std::string& label) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] == 128) ++end;
    if (end - at >= SilenceGate::kShortestRun) {
      if (at > 0) {
        EXPECT_LE(std::abs(bytes[at - 1] - 128), 1) << label << " before " << at;
      }
      if (end < bytes.size()) {
        EXPECT_LE(std::abs(bytes[end] - 128), 1) << label << " at " << end;
      }
    }
    at = end + 1;
  }
}

TEST(Silence, ZerosBeforeASineAreSilentAndTheToneComesInWithNoClick) {
  TempDirectory dir;
  std::vector<double> samples(44100, 0.0);  // a second of zeros
  for (int i = 0; i < 44100; ++i) samples.push_back(0.5 * std::sin(2 * M_PI * 440 * i / 44100));
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples);
  const std::vector<int> bytes =
      sample_bytes(test_support::convert_file(dir / "in.wav", 22000).bytes);
  ASSERT_NEAR(static_cast<double>(bytes.size()), 44000, 2);
  for (std::size_t i = 0; i < 19800; ++i) ASSERT_EQ(bytes[i], 128) << i;  // 0.9 s
  expect_no_click(bytes, "zeros then a sine");
  // The sound is never taken for silence, not even where the sine crosses zero.
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = 22100; i < bytes.size(); ++i) {
    run = bytes[i] == 128 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 8U);
}

TEST(Silence, ASineFadingToZeroEndsInSilenceWithNoClick) {
  TempDirectory dir;
  std::vector<double> samples;
  // A second fading from half scale to nothing, then half a second of zeros; and the same
  // fading in after it.
  for (int i = 0; i < 44100; ++i) {
    samples.push_back(0.5 * (1 - i / 44100.0) * std::sin(2 * M_PI * 440 * i / 44100));
  }
  samples.insert(samples.end(), 22050, 0.0);
  for (int i = 0; i < 44100; ++i) {
    samples.push_back(0.5 * (i / 44100.0) * std::sin(2 * M_PI * 440 * i / 44100));
  }
  for (const int format : {SF_FORMAT_PCM_16, SF_FORMAT_FLOAT}) {
    test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | format, 44100, 1, samples);
    const std::vector<int> bytes =
        sample_bytes(test_support::convert_file(dir / "in.wav", 22000).bytes);
    const std::string label = format == SF_FORMAT_FLOAT ? "float" : "16-bit";
    // The pause in the middle is silent, but for the filter's reach at each end.
    for (std::size_t i = 22000 + 200; i < 33000 - 200; ++i) ASSERT_EQ(bytes[i], 128) << label << i;
    expect_no_click(bytes, label);
  }
}

// A pause at the very end too short to be silence is sound all the same: every sample of it
// reaches the output, and the header counts what is there.
TEST(Silence, AShortPauseAtTheEndIsKept) {
  TempDirectory dir;
  std::vector<double> samples;
  for (int i = 0; i < 11000; ++i) samples.push_back(0.5 * std::sin(2 * M_PI * 440 * i / 22000));
  samples.insert(samples.end(), 20, 0.0);
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 1, samples);
  const std::string snd = test_support::convert_file(dir / "in.wav", 22000).bytes;
  const auto fields = test_support::snd_header_fields(snd);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(snd.size(), SndHeader::kSize + 11020);
  EXPECT_EQ(fields->length_field, 11021);
}

// The runs of 128 as long as the gate's shortest: where each begins and how long it is.
struct SilentRun {
  std::size_t start;
  std::size_t length;
};
std::vector<SilentRun> silences(const std::vector<int>& bytes) {
  std::vector<SilentRun> runs;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] == 128) ++end;
    if (end - at >= SilenceGate::kShortestRun) runs.push_back({at, end - at});
    at = end + 1;
  }
  return runs;
}

// A quiet tail keeps its dither to its end: silence begins with the digital silence after
// it, the same time at every rate, not a hold's length of samples before.
TEST(Silence, ATailFadingIntoZerosKeepsItsDitherUntilTheZeros) {
  TempDirectory dir;
  constexpr int kRate = 44100;
  constexpr double kZerosFrom = 1.75;  // s
  std::vector<double> samples;
  // From -20 dBFS down 40 dB a second: -90 dBFS where the zeros begin.
  for (int i = 0; i < kZerosFrom * kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples.push_back(std::pow(10.0, (-20 - 40 * t) / 20) * std::sin(2 * M_PI * 440 * t));
  }
  samples.insert(samples.end(), kRate / 2, 0.0);
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, samples);
  for (const int rate : kRates) {
    const std::vector<int> bytes = sample_bytes(test_support::convert_file(dir / "in.wav", rate).bytes);
    const std::vector<SilentRun> runs = silences(bytes);
    ASSERT_FALSE(runs.empty()) << rate;
    EXPECT_EQ(runs.back().start + runs.back().length, bytes.size()) << rate;
    const double begins = static_cast<double>(runs.back().start) / rate;
    EXPECT_NEAR(begins, kZerosFrom, 0.020) << rate;
    expect_no_click(bytes, "a tail at " + std::to_string(rate));
  }
}

// Short dropouts of digital zeros in a quiet tone mute no more than themselves: the hiss
// does not switch off around each of them.
TEST(Silence, ADropoutInAQuietToneMutesNoMoreThanItself) {
  TempDirectory dir;
  constexpr int kRate = 44100;
  constexpr double kDropout = 0.0045;  // s
  std::vector<double> samples;
  for (int i = 0; i < 6 * kRate; ++i) {
    samples.push_back(std::pow(10.0, -70 / 20.0) * std::sin(2 * M_PI * 1000 * i / kRate));
  }
  for (int n = 0; n < 11; ++n) {
    const auto from = samples.begin() + (n + 1) * kRate / 2;
    std::fill(from, from + static_cast<int>(kDropout * kRate), 0.0);
  }
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, samples);
  for (const int rate : kRates) {
    const std::vector<int> bytes = sample_bytes(test_support::convert_file(dir / "in.wav", rate).bytes);
    for (const SilentRun& run : silences(bytes)) {
      EXPECT_LE(static_cast<double>(run.length) / rate, kDropout + 0.001)
          << "a silence at " << run.start << " at " << rate;
    }
  }
}

// Sound far below a step: the gate's decision does not switch on and off with it.
TEST(Silence, SoundFarBelowAStepIsOneSilenceNotMany) {
  TempDirectory dir;
  constexpr int kRate = 44100;
  constexpr int kFrames = 4 * kRate;
  std::mt19937 random(25);
  std::normal_distribution<double> noise(0, std::pow(10.0, -105 / 20.0));
  std::vector<double> floor(kFrames), hum(kFrames), ticks(kFrames, 0.0);
  for (int i = 0; i < kFrames; ++i) {
    floor[i] = noise(random);
    hum[i] = std::pow(10.0, -100 / 20.0) * std::sin(2 * M_PI * 50 * i / kRate);
  }
  // Single steps of 16 bits, 0.1 s apart, in digital silence.
  for (int i = 1000; i < kFrames; i += kRate / 10) ticks[i] = 1.0 / 32768;
  struct Case {
    const char* what;
    int format;
    const std::vector<double>& samples;
  };
  const Case cases[] = {
      {"a noise floor at -105 dBFS", SF_FORMAT_FLOAT, floor},
      {"a 50 Hz hum at -100 dBFS", SF_FORMAT_FLOAT, hum},
      {"ticks of one 16-bit step", SF_FORMAT_PCM_16, ticks},
  };
  for (const Case& c : cases) {
    test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | c.format, kRate, 1, c.samples);
    const std::vector<int> bytes =
        sample_bytes(test_support::convert_file(dir / "in.wav", 22000).bytes);
    EXPECT_LE(silences(bytes).size(), 1U) << c.what;
    expect_no_click(bytes, c.what);
    // None of them is more than noise to 8 bits: all of it is silence.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 128), std::ssize(bytes)) << c.what;
  }
}

}  // namespace
}  // namespace sndconv
