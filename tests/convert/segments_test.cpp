// A long sound cut into segments: the same bytes whatever the number of threads, and at the
// joins the samples of the uncut sound, its gate's decisions and its dither.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "convert/segment_plan.h"
#include "convert/segment_work.h"
#include "convert/segments_in_order.h"
#include "convert/silence_gate.h"
#include "convert/snd_header.h"
#include "convert/sound_conversion.h"
#include "convert/work_pool.h"
#include "support/memory_streams.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

namespace fs = std::filesystem;
using test_support::MemorySink;
using test_support::MemorySource;
using test_support::NeverStop;
using test_support::TempDirectory;

// The .snd file's samples, converted with segments of `length` on `threads` threads.
std::string samples_of(const std::string& file, std::int64_t length, int threads,
                       const SoundSettings& settings = {}) {
  MemorySource source(file);
  MemorySink sink;
  NeverStop go_on;
  std::unique_ptr<WorkPool> pool;
  if (threads > 1) pool = std::make_unique<WorkPool>(threads - 1);
  convert_sound(source, sink, Job{"in.wav", "", "cut", 22000}, settings, go_on, nullptr,
                SegmentSpread{pool.get(), length});
  return sink.bytes.substr(SndHeader::kSize);
}

// Where two conversions of one sound differ, and by how much at most.
struct Difference {
  std::size_t bytes = 0;
  int most = 0;
};

Difference difference(const std::string& a, const std::string& b) {
  Difference difference;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int by = std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    difference.bytes += by != 0;
    difference.most = std::max(difference.most, by);
  }
  return difference;
}

// A quarter of a second of 44100 Hz stereo: two tones, a pause of exact zeros, then noise.
std::string tone_pause_noise(const TempDirectory& dir) {
  std::vector<double> frames;
  std::uint32_t noise = 1;
  for (int i = 0; i < 11025; ++i) {
    double left = 0;
    double right = 0;
    if (i < 4500) {
      left = 0.6 * std::sin(2 * M_PI * 440 * i / 44100.0);
      right = 0.6 * std::sin(2 * M_PI * 3000 * i / 44100.0);
    } else if (i >= 6500) {
      noise = noise * 1664525U + 1013904223U;
      left = right = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.8;
    }
    frames.push_back(left);
    frames.push_back(right);
  }
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames);
  return test_support::read_file(dir / "in.wav");
}

TEST(Segments, EveryLengthAndNumberOfThreadsGivesTheSameSound) {
  TempDirectory dir;
  const std::string file = tone_pause_noise(dir);
  // A quarter of a second is one segment of the usual length: the uncut sound.
  const std::string uncut = samples_of(file, kSegmentLength, 1);
  ASSERT_EQ(uncut.size(), 5500U);
  for (const std::int64_t length :
       {std::int64_t{1}, std::int64_t{7}, std::int64_t{4096}, kSegmentLength}) {
    const std::string one_thread = samples_of(file, length, 1);
    for (const int threads : {2, 8}) {
      // The cuts lie where the length puts them, whatever does the work.
      EXPECT_EQ(samples_of(file, length, threads), one_thread) << length << " " << threads;
    }
    // Each segment's resampler makes the uncut one's samples to a float's rounding, which
    // moves a byte only where a sample lies that close to a step's edge.
    ASSERT_EQ(one_thread.size(), uncut.size()) << length;
    const Difference from_uncut = difference(one_thread, uncut);
    EXPECT_LE(from_uncut.most, 1) << length;
    EXPECT_LE(from_uncut.bytes, uncut.size() / 500) << length;
  }
}

TEST(Segments, NormMeasuresTheCutSoundAsTheUncut) {
  TempDirectory dir;
  const std::string file = tone_pause_noise(dir);
  const SoundSettings norm{-1.0, {}};
  const std::string uncut = samples_of(file, kSegmentLength, 1, norm);
  const std::string cut = samples_of(file, 1000, 4, norm);
  EXPECT_EQ(samples_of(file, 1000, 1, norm), cut);
  ASSERT_EQ(cut.size(), uncut.size());
  EXPECT_LE(difference(cut, uncut).most, 1);
  EXPECT_LE(difference(cut, uncut).bytes, uncut.size() / 500);
}

// At 22000 Hz in and out the resampler passes the samples as they are: runs on the grid and
// held silence can be laid across the joins at exact places, and the gate must decide them
// as in the uncut sound. A wrong decision moves a byte only where its dither happens not to
// round to the midpoint, so each case is laid at many joins.
struct Laid {
  int start;
  int length;
  double level;  // 0: on the grid; else low noise of this size
};

std::string gated_across_joins(int length, int joins,
                               const std::function<std::vector<Laid>(int)>& at) {
  std::vector<double> samples(static_cast<std::size_t>(length * (joins + 1)));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.5 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 22000) + 0.01;
  }
  std::uint32_t noise = 1;
  for (int join = 1; join <= joins; ++join) {
    for (const Laid& laid : at(join * length)) {
      for (int i = laid.start; i < laid.start + laid.length; ++i) {
        noise = noise * 1664525U + 1013904223U;
        samples[static_cast<std::size_t>(i)] =
            laid.level * (static_cast<double>(noise >> 8) / (1 << 23) - 1.0);
      }
    }
  }
  TempDirectory dir;
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22000, 1, samples);
  const std::string file = test_support::read_file(dir / "in.wav");
  const std::string uncut = samples_of(file, kSegmentLength, 1);
  EXPECT_EQ(uncut.size(), samples.size());
  EXPECT_EQ(samples_of(file, length, 3), uncut);
  return uncut;
}

bool all_midpoints(const std::string& bytes, int from, int to) {
  const std::string part =
      bytes.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  return part == std::string(part.size(), '\x80');
}

TEST(Segments, TheGateDecidesRunsAcrossTheJoinsAsInOnePiece) {
  constexpr auto kRun = static_cast<int>(SilenceGate::kShortestRun);
  // Just long enough with one sample past the join or one before it, and one short.
  const auto run_at = [](int at) {
    const Laid placements[] = {{at - kRun + 1, kRun, 0},
                               {at - 1, kRun, 0},
                               {at - kRun + 2, kRun - 1, 0},
                               {at - 1, kRun - 1, 0}};
    return std::vector<Laid>{placements[(at / 512) % 4]};
  };
  const std::string uncut = gated_across_joins(512, 64, run_at);
  for (int join = 1; join <= 64; ++join) {
    const Laid run = run_at(join * 512).front();
    EXPECT_EQ(all_midpoints(uncut, run.start, run.start + run.length), run.length >= kRun)
        << run.start;
  }
}

TEST(Segments, TheGateBridgesSilenceAcrossTheJoinsAsInOnePiece) {
  constexpr auto kRun = static_cast<int>(SilenceGate::kShortestRun);
  const auto bridge = static_cast<int>(SilenceGate::bridge_at(22000));
  constexpr double kLow = SilenceGate::kLow / 2;
  // A gap as long as a bridge between two runs, the join just inside its start or its end:
  // each decided by the far run's first samples, the gate's reach away.
  constexpr int kLength = 2000;
  constexpr int kJoins = 48;
  const auto bridge_at = [bridge](int at) {
    const int start = (at / kLength) % 2 == 0 ? at - 1 : at - bridge + 1;
    return std::vector<Laid>{{start - kRun, kRun, 0},
                             {start, bridge, kLow},
                             {start + bridge, kRun, 0}};
  };
  const std::string uncut = gated_across_joins(kLength, kJoins, bridge_at);
  for (int join = 1; join <= kJoins; ++join) {
    const Laid gap = bridge_at(join * kLength)[1];
    EXPECT_TRUE(all_midpoints(uncut, gap.start - kRun, gap.start + bridge + kRun)) << gap.start;
  }
}

TEST(SegmentPlan, EachResamplerStartsOnTheGridAndReachesPastItsSegment) {
  struct Case {
    int input_rate;
    int output_rate;
    std::int64_t length;
  };
  const Case cases[] = {{44100, 22000, kSegmentLength},
                        {48000, 11000, 4096},
                        {8000, 22000, 7},
                        {96000, 5500, 1},
                        {22050, 22000, 1000}};
  constexpr std::int64_t kGate = 64;
  constexpr std::int64_t kReach = 1100;
  for (const Case& c : cases) {
    const SegmentPlan plan(c.input_rate, c.output_rate, c.length, kGate, kReach);
    ASSERT_TRUE(plan.cuts()) << c.input_rate;
    // An output sample's instant, in input frames.
    const auto instant = [&](std::int64_t output) {
      return static_cast<double>(output) * c.input_rate / c.output_rate;
    };
    std::int64_t end_before = 0;
    for (std::int64_t index = 0; index < 40; ++index) {
      const SegmentPlan::Segment s = plan.segment(index);
      EXPECT_EQ(s.first_output, index * c.length);
      EXPECT_EQ(s.end_output, s.first_output + c.length);
      EXPECT_EQ(s.first_output, end_before) << "segments follow each other";
      end_before = s.end_output;
      EXPECT_EQ(s.first_gated, std::max<std::int64_t>(s.first_output - kGate, 0));
      EXPECT_EQ(s.end_gated, s.end_output + kGate);
      // The same instant at both rates: the resampler's outputs fall on the uncut ones'.
      EXPECT_EQ(s.first_input * std::int64_t{c.output_rate},
                s.first_resampled * std::int64_t{c.input_rate});
      EXPECT_TRUE(s.first_input == 0 || s.first_input <= instant(s.first_gated) - kReach)
          << c.input_rate << " segment " << index;
      EXPECT_GE(static_cast<double>(s.end_input), instant(s.end_gated) + kReach);
    }
  }
  // A grid coarser than an eighth of a segment: the sound is not cut.
  EXPECT_FALSE(SegmentPlan(44101, 44100, kSegmentLength, kGate, kReach).cuts());
  // Nor where one output sample's reach is most of a segment (an input at 1 Hz): its one
  // segment takes every sample, and no other follows.
  const SegmentPlan uncut(1, 22000, kSegmentLength, kGate, kReach);
  EXPECT_FALSE(uncut.cuts());
  EXPECT_EQ(uncut.segment(0).first_input, 0);
  EXPECT_GT(uncut.segment(0).end_input, std::int64_t{1} << 50);
  EXPECT_GT(uncut.segment(1).first_input, std::int64_t{1} << 50);
}

// A segment measures the peak of what it makes only where a report asks for it (-v, or
// --norm's measuring pass): otherwise that is a pass over every sample for nothing.
TEST(SegmentWork, ThePeakIsMeasuredOnlyWhenAsked) {
  const SegmentPlan plan(22000, 22000, kSegmentLength,
                         static_cast<std::int64_t>(SilenceGate::reach_at(22000)), 64);
  std::vector<float> loud(4000);
  for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 == 0 ? 0.5F : -0.5F;
  struct Case {
    bool measures;
    bool peaks;
    bool measured;
  };
  for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
    SegmentWork work(plan.segment(0), SegmentStages{22000, 22000, 1.0, c.measures, c.peaks});
    SegmentResult result;
    work.take(loud.data(), loud.size(), result);
    work.finish(true, result);
    EXPECT_EQ(result.peak > 0.4, c.measured) << c.measures << c.peaks;
    if (!c.measured) {
      EXPECT_EQ(result.peak, 0.0);
    }
  }
}

// The threads of this process, as the host lists them.
std::size_t threads_now() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A pool starts no helper for a sound of one segment, which its own thread does; a long one's
// segments start helpers as they wait for them, never more than the pool may have.
TEST(WorkPool, HelpersStartOnlyForASoundOfManySegmentsAndNoMoreThanAllowed) {
  TempDirectory dir;
  const std::string file = tone_pause_noise(dir);
  constexpr int kMost = 3;
  WorkPool pool(kMost);
  // A thread of the test's own first: a sanitizer's thread, which comes with the first one
  // made, is there before the count.
  std::thread([] {}).join();
  const std::size_t before = threads_now();
  const auto convert = [&](std::int64_t length) {
    MemorySource source(file);
    MemorySink sink;
    NeverStop go_on;
    convert_sound(source, sink, Job{"in.wav", "", "cut", 22000}, SoundSettings{}, go_on, nullptr,
                  SegmentSpread{&pool, length});
  };
  convert(kSegmentLength);
  EXPECT_EQ(pool.started(), 0);
  EXPECT_EQ(threads_now(), before);
  // About 90 segments, most of them waiting for a thread.
  convert(64);
  EXPECT_GE(pool.started(), 1);
  EXPECT_LE(pool.started(), kMost);
  EXPECT_EQ(threads_now(), before + static_cast<std::size_t>(pool.started()));
  EXPECT_EQ(pool.helpers(), kMost);
}

// Segments that end in any order are used in theirs, and no more are in flight than asked.
TEST(SegmentsInOrder, UsesResultsInOrderWithABoundedNumberInFlight) {
  for (const int helpers : {0, 1, 7}) {
    WorkPool pool(helpers);
    std::vector<std::string> used;
    std::atomic<int> running{0};
    std::atomic<int> most_running{0};
    {
      constexpr std::size_t kInFlight = 3;
      SegmentsInOrder segments(&pool, kInFlight,
                               [&](SegmentResult& r) { used.push_back(r.bytes); });
      for (int i = 0; i < 24; ++i) {
        segments.add([i, &running, &most_running] {
          const int now = ++running;
          int most = most_running.load();
          while (now > most && !most_running.compare_exchange_weak(most, now)) {
          }
          // Later segments end first.
          std::this_thread::sleep_for(std::chrono::milliseconds((24 - i) % 4));
          --running;
          SegmentResult made;
          made.bytes = std::to_string(i);
          return made;
        });
      }
      segments.finish();
      EXPECT_LE(most_running.load(), static_cast<int>(kInFlight)) << helpers;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(used, expected) << helpers;
  }
}

// A segment's failure reaches the thread that uses the results, in its turn: the segments
// before it are used, none after.
TEST(SegmentsInOrder, ASegmentsFailureIsRaisedInItsTurn) {
  for (const int helpers : {0, 3}) {
    WorkPool pool(helpers);
    std::vector<int> used;
    const auto run = [&] {
      SegmentsInOrder segments(&pool, 4,
                               [&](SegmentResult& r) { used.push_back(std::stoi(r.bytes)); });
      for (int i = 0; i < 12; ++i) {
        segments.add([i] {
          if (i == 5) throw std::runtime_error("segment 5");
          SegmentResult made;
          made.bytes = std::to_string(i);
          return made;
        });
      }
      segments.finish();
    };
    EXPECT_THROW(run(), std::runtime_error) << helpers;
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 4})) << helpers;
  }
}

}  // namespace
}  // namespace sndconv
