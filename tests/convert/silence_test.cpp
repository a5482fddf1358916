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
#include "convert/sound_fixtures.h"
#include "convert/sound_measures.h"
#include "support/snd_bytes.h"
#include "support/temp_directory.h"

namespace sndconv {
namespace {

using test_support::TempDirectory;

struct Gated {
  std::vector<float> samples;
  std::vector<std::uint8_t> exact;
};

constexpr std::size_t kRun = SilenceGate::kShortestRun;
constexpr std::size_t kHold = SilenceGate::kHold;
constexpr float kStep = 1.0F / 128;

// A stretch of `count` samples of `level`, alternating in sign where `alternate`.
void add(std::vector<float>& samples, std::size_t count, float level, bool alternate = false) {
  for (std::size_t i = 0; i < count; ++i) samples.push_back(alternate && i % 2 ? -level : level);
}

struct GateCase {
  const char* what;
  std::vector<float> samples;
  std::vector<std::uint8_t> exact;  // expected
};

// Each case a stretch of sound around what is tried, the flags it should get.
std::vector<GateCase> gate_cases() {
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
  const float low = kStep / 32;        // below the hold's 1/16 step, off the grid
  const float just_on = kStep / 2048;  // within 1/1024 step of zero
  make("a run on the grid one short", [&](auto part) {
    part(10, loud, false, true);
    part(kRun - 1, 0, false);
    part(10, loud, false, true);
  });
  make("a run long enough, and its hold each way while the level is low", [&](auto part) {
    part(10, loud, false, true);
    part(100, low, true, true);
    part(kRun, just_on, true, true);
    part(100, low, true, true);
    part(10, loud, false, true);
  });
  make("the hold ends after its length", [&](auto part) {
    part(10, loud, false, true);
    part(50, low, false, true);
    part(kHold, low, true, true);
    part(kRun, 0, true);
    part(kHold, low, true, true);
    part(50, low, false, true);
  });
  make("a level above 1/16 step ends the hold", [&](auto part) {
    part(kRun, 0, true);
    part(30, low, true, true);
    part(1, kStep / 8, false);
    part(30, low, false, true);
  });
  make("sound on the grid elsewhere: exact, with no hold", [&](auto part) {
    part(kRun, 5 * kStep, true, true);
    part(30, low, false, true);
    part(kRun, -3 * kStep, true);
    part(1, loud, false);
    part(kRun - 1, 7 * kStep, false);
    part(1, loud, false);
  });
  make("a hold reaches over a short sound only while it is low", [&](auto part) {
    part(kRun, 0, true);
    part(20, low, true, true);
    part(kRun - 1, 0, true);  // too short for a run of its own, held
    part(20, low, true, true);
    part(kRun, 0, true);
  });
  return cases;
}

// `samples` through a gate in blocks of `block`.
Gated gate_in_blocks(const std::vector<float>& samples, std::size_t block) {
  SilenceGate gate;
  Gated gated;
  for (std::size_t at = 0; at < samples.size(); at += block) {
    gate.take(samples.data() + at, std::min(block, samples.size() - at), gated.samples,
              gated.exact);
  }
  gate.finish(gated.samples, gated.exact);
  return gated;
}

TEST(SilenceGate, RunsOnTheGridAreExactAndSilenceIsHeldWhileTheLevelIsLow) {
  for (const GateCase& c : gate_cases()) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, c.samples.size()}) {
      const Gated gated = gate_in_blocks(c.samples, block);
      ASSERT_EQ(gated.samples, c.samples) << c.what;  // the same samples, in order
      EXPECT_EQ(gated.exact, c.exact) << c.what << ", blocks of " << block;
    }
  }
}

// Any part of a stream, gated with kReach samples more on each side, is decided as in the
// whole: a stream cut into parts that overlap by that much gets the whole's flags.
TEST(SilenceGate, APartWithItsReachIsDecidedAsInTheWhole) {
  std::vector<float> samples;
  for (const GateCase& c : gate_cases())
    samples.insert(samples.end(), c.samples.begin(), c.samples.end());
  // And a noise floor that rises above the grid and falls back, far below a step.
  for (int i = 0; i < 30000; ++i) {
    samples.push_back(kStep / 700 * static_cast<float>(std::sin(i * 0.37) * std::sin(i * 0.0011)));
  }
  const Gated whole = gate_in_blocks(samples, 4096);
  for (std::size_t start = 0; start < samples.size(); start += 3001) {
    const std::size_t end = std::min(samples.size(), start + 3001);
    const std::size_t from = start > SilenceGate::kReach ? start - SilenceGate::kReach : 0;
    const std::size_t to = std::min(samples.size(), end + SilenceGate::kReach);
    const Gated part = gate_in_blocks({samples.begin() + static_cast<std::ptrdiff_t>(from),
                                       samples.begin() + static_cast<std::ptrdiff_t>(to)},
                                      1000);
    for (std::size_t i = start; i < end; ++i) {
      ASSERT_EQ(part.exact[i - from], whole.exact[i]) << "sample " << i << " of part " << start;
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
  test::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples);
  const std::vector<int> bytes = sample_bytes(test::convert_file(dir / "in.wav", 22000).bytes);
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
    test::write_frames(dir / "in.wav", SF_FORMAT_WAV | format, 44100, 1, samples);
    const std::vector<int> bytes = sample_bytes(test::convert_file(dir / "in.wav", 22000).bytes);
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
  test::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22000, 1, samples);
  const std::string snd = test::convert_file(dir / "in.wav", 22000).bytes;
  const auto fields = test_support::snd_header_fields(snd);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(snd.size(), SndHeader::kSize + 11020);
  EXPECT_EQ(fields->length_field, 11021);
}

// Runs of 128 as long as the gate's shortest: the silences.
std::size_t silent_runs(const std::vector<int>& bytes) {
  std::size_t runs = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] == 128) ++end;
    if (end - at >= SilenceGate::kShortestRun) ++runs;
    at = end + 1;
  }
  return runs;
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
    test::write_frames(dir / "in.wav", SF_FORMAT_WAV | c.format, kRate, 1, c.samples);
    const std::vector<int> bytes = sample_bytes(test::convert_file(dir / "in.wav", 22000).bytes);
    EXPECT_LE(silent_runs(bytes), 1U) << c.what;
    expect_no_click(bytes, c.what);
    // None of them is more than noise to 8 bits: all of it is silence.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 128), std::ssize(bytes)) << c.what;
  }
}

}  // namespace
}  // namespace sndconv
