#include "convert/sound_conversion.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/resampler.h"
#include "codec/sound_reader.h"
#include "convert/byte_stream.h"
#include "convert/decode_failure.h"
#include "convert/length_claim.h"
#include "convert/length_watch.h"
#include "convert/mix_down.h"
#include "convert/open_input.h"
#include "convert/player_rates.h"
#include "convert/progress_listener.h"
#include "convert/quantiser.h"
#include "convert/sample_guard.h"
#include "convert/sample_levels.h"
#include "convert/segment_plan.h"
#include "convert/segment_work.h"
#include "convert/segments_in_order.h"
#include "convert/silence_gate.h"
#include "convert/snd_header.h"
#include "convert/source_file.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

namespace {

constexpr std::size_t kBlockFrames = 8192;
// An uncut sound's output is held a block at a time: an input at a few Hz reads fewer frames
// at a time, so that a block never makes more than this.
constexpr double kMostBlockOutput = 65536;

std::size_t frames_per_block(int input_rate, int output_rate) {
  const double ratio = static_cast<double>(output_rate) / input_rate;
  const auto frames = static_cast<std::size_t>(kMostBlockOutput / ratio);
  return std::clamp<std::size_t>(frames, 1, kBlockFrames);
}
// The segments in flight at once, for each thread that works on them (the helpers and the
// reading thread, which works on them too while it waits): one being worked on, one waiting,
// so that no helper waits for the reader while the reader keeps up.
constexpr std::size_t kSegmentsPerThread = 2;

// An input of which not one sample decoded is no sound, unless it says it holds none.
void check_something_decoded(const codec::SoundInfo& info, const SoundResult& result) {
  if (result.input_frames > 0 || (info.frames_known && info.frames == 0 &&
                                  info.declared_frames == 0 && result.decode_error.empty())) {
    return;
  }
  throw DecodeFailure(DecodeFault::NothingDecoded, result.decode_error.empty()
                                                       ? "the decoder gave no samples"
                                                       : result.decode_error);
}

// The share of the job one pass over the input is.
class PassProgress final : public ProgressListener {
 public:
  PassProgress(ProgressListener* whole, double start, double share)
      : whole_(whole), start_(start), share_(share) {}
  void update(double fraction) override {
    if (whole_ != nullptr) whole_->update(start_ + share_ * fraction);
  }

 private:
  ProgressListener* whole_;
  double start_;
  double share_;
};

// Counts the frames decoded, tells the progress (a share of the `whole` frames, 0: not known),
// and notes why the input ended.
void count_block(std::size_t count, const codec::SoundReader& reader, SoundResult& result,
                 std::int64_t whole, ProgressListener& progress) {
  if (count == 0) {
    if (!reader.error().empty()) result.decode_error = reader.error();
    return;
  }
  result.input_frames += static_cast<std::int64_t>(count);
  if (whole > 0) {
    progress.update(
        std::min(1.0, static_cast<double>(result.input_frames) / static_cast<double>(whole)));
  }
}

void check_length(std::uint64_t sample_bytes) {
  if (sample_bytes > kMostSampleBytes) raise_failure(FailureKind::TooLong);
}

// A segment whose input is being read: kept for a helper thread, or worked on here as it
// comes.
struct OpenSegment {
  SegmentPlan::Segment place;
  std::vector<float> input;           // from place.first_input on, for a helper
  std::unique_ptr<SegmentWork> work;  // or its work here
  SegmentResult made;                 // and what that has made so far
};

// The memory of segments done, for the next ones: a fresh allocation of megabytes would be
// taken from the system again, page by page.
struct SpareMemory {
  std::vector<std::vector<float>> inputs;
  std::vector<std::string> bytes;
};

template <typename Buffer>
Buffer take_spare(std::vector<Buffer>& spares) {
  if (spares.empty()) return {};
  Buffer buffer = std::move(spares.back());
  spares.pop_back();
  buffer.clear();
  return buffer;
}

// What a pass over the input keeps from one of its parts to the next.
struct PassState {
  explicit PassState(LengthWatch& watch) : length(watch) {}
  SoundResult result;
  SpareMemory spare;
  std::int64_t output_made = 0;  // the output samples of the parts before
  LengthWatch& length;           // told of each block's output
};

// The part of the open input at hand (all of it, unless its rate or channels change part way),
// decoded, made safe and mixed down here, in order; cut into segments; each segment's result
// handed to `use` in order. With helper threads the segments' inputs are handed to them;
// without, or for a part of one segment, each segment's work goes on here as its input comes,
// with no more memory than a block. Each part has its own resampler from its own rate, its
// tail flushed at the part's end, so that the parts join with no gap and no overlap. The
// mixed samples' levels are counted into `levels`, if given.
void run_part(OpenInput& opened, const SegmentSpread& spread, SegmentStages stages,
              SampleGuard& guard, StopCheck& stop, ProgressListener& progress,
              const std::function<void(SegmentResult&)>& use, PassState& pass,
              LevelSpread* levels) {
  SourceFile& file = opened.file;
  codec::SoundReader* reader = opened.reader.get();
  const codec::SoundInfo& info = reader->info();
  SoundResult& result = pass.result;
  SpareMemory& spare = pass.spare;
  stages.input_rate = info.rate;
  stages.output_rate = result.rate;
  stages.first_output = pass.output_made;
  const SegmentPlan plan(info.rate, result.rate, spread.segment_length,
                         static_cast<std::int64_t>(SilenceGate::reach_at(result.rate)),
                         codec::Resampler::reach(info.rate, result.rate));
  const auto shared_stages = std::make_shared<const SegmentStages>(stages);
  const std::size_t helpers = spread.pool == nullptr ? 0 : spread.pool->helpers();
  const bool here = helpers == 0 || !plan.cuts();
  const auto use_part = [&](SegmentResult& made) {
    result.sample_bytes += made.bytes.size();
    check_length(result.sample_bytes);
    use(made);
    made.bytes.clear();
    made.clipped = 0;
    made.peak = 0;
  };
  SegmentsInOrder segments(spread.pool, kSegmentsPerThread * (helpers + 1),
                           [&](SegmentResult& done) {
                             use_part(done);
                             spare.inputs.push_back(std::move(done.input));
                             spare.bytes.push_back(std::move(done.bytes));
                           });

  const MixDown mix_down(info.channels, info.places);
  // The frames expected of this part: the header's for the first, none known for the others.
  const std::int64_t expected = result.input_frames == 0 ? result.expected_frames : 0;
  // A short file needs no block longer than itself (and one whose header claims many
  // channels no buffer of a full block of them).
  // A file whose length is not known is read in short blocks all the same.
  constexpr std::int64_t kShortBlock = 1024;
  const std::size_t block_frames = std::min<std::size_t>(
      frames_per_block(info.rate, result.rate),
      static_cast<std::size_t>(info.frames_known ? std::max<std::int64_t>(expected, kShortBlock)
                                                 : kShortBlock));
  std::vector<float> frames(block_frames * static_cast<std::size_t>(info.channels));
  std::vector<float> mono;
  // The segments whose input is being read (their inputs overlap: a frame may go to two),
  // the next one to be opened, and the segments handed on.
  std::deque<OpenSegment> open;
  SegmentPlan::Segment next = plan.segment(0);
  std::int64_t opened_count = 0;
  std::int64_t handed_on = 0;
  std::int64_t read_to = 0;  // the input frames of the part read
  const auto open_next = [&] {
    OpenSegment segment{next, {}, nullptr, {}};
    if (here) {
      segment.work = std::make_unique<SegmentWork>(next, stages);
    } else {
      // No more room than the input is expected to fill (a short file's is short).
      std::int64_t room = next.end_input - next.first_input;
      if (expected > 0) room = std::min(room, expected - next.first_input + 1);
      segment.input = take_spare(spare.inputs);
      segment.input.reserve(static_cast<std::size_t>(std::max<std::int64_t>(room, 0)));
    }
    open.push_back(std::move(segment));
    next = plan.segment(++opened_count);
  };
  const auto end_front = [&](bool last) {
    OpenSegment& segment = open.front();
    if (segment.work) {
      segment.work->finish(last, segment.made);
      use_part(segment.made);
    } else if (last && handed_on == 0) {
      // A short sound: its one segment is this thread's, as a short file of a batch's is.
      SegmentResult done = work_on_segment(segment.place, true, std::move(segment.input), stages);
      use_part(done);
    } else {
      // What the segment's work takes: its input and the room for its bytes.
      struct Pieces {
        std::vector<float> input;
        SegmentResult result;
      };
      auto pieces = std::make_shared<Pieces>();
      pieces->input = std::move(segment.input);
      pieces->result.bytes = take_spare(spare.bytes);
      pieces->result.bytes.reserve(
          static_cast<std::size_t>(segment.place.end_output - segment.place.first_output));
      segments.add([place = segment.place, last, pieces, shared_stages] {
        return work_on_segment(place, last, std::move(pieces->input), *shared_stages,
                               std::move(pieces->result));
      });
    }
    ++handed_on;
    open.pop_front();
  };
  for (;;) {
    stop.end_if_stopped();
    const std::size_t count = reader->read(frames.data(), block_frames);
    file.rethrow_failure();
    count_block(count, *reader, result, pass.length.counted().value_or(result.length_hint),
                progress);
    if (count == 0) break;
    const std::int64_t block_end = read_to + static_cast<std::int64_t>(count);
    pass.length.decoded(static_cast<double>(pass.output_made) +
                        output_of(block_end, info.rate, result.rate));
    if (!info.integer_samples) {
      guard.make_safe(frames.data(), count * static_cast<std::size_t>(info.channels));
    }
    mix_down.mix(frames.data(), count, mono);
    if (levels != nullptr) levels->count(mono.data(), count);
    while (next.first_input < block_end) open_next();
    for (OpenSegment& segment : open) {
      const std::int64_t from = std::max(segment.place.first_input, read_to) - read_to;
      const std::int64_t to = std::min(segment.place.end_input, block_end) - read_to;
      if (segment.work) {
        segment.work->take(mono.data() + from, static_cast<std::size_t>(to - from), segment.made);
      } else {
        segment.input.insert(segment.input.end(), mono.begin() + from, mono.begin() + to);
      }
    }
    read_to = block_end;
    while (!open.empty() && open.front().place.end_input <= read_to) end_front(false);
    // The oldest segment worked on here is the output's next part: what it has made so far
    // goes on now.
    if (!open.empty() && open.front().work) use_part(open.front().made);
  }
  // The input ends inside the oldest open segment: it takes the sound to its end, and the
  // one opened after it is not needed.
  if (open.empty()) open_next();
  end_front(true);
  segments.finish();
  pass.output_made += static_cast<std::int64_t>(
      std::llround(static_cast<double>(read_to) * result.rate / info.rate));
}

// The first change of shape between the parts of a sound, in the result's words.
void note_change(const codec::SoundInfo& before, const codec::SoundInfo& after, double at,
                 SoundResult& result) {
  if (result.change) return;
  result.change = ShapeChange{at, before.rate, after.rate, before.channels, after.channels};
}

// One pass over the open input, part after part (the mixed samples' levels counted into
// `levels`, if given). The result holds what the input turned out to be.
// `counted` holds the input's frames once they are counted, for this pass and the next.
SoundResult run_pass(SeekableSource& input, OpenInput& opened, const Job& job,
                     const SegmentSpread& spread, SegmentStages stages, SampleGuard& guard,
                     StopCheck& stop, ProgressListener& progress,
                     std::optional<std::int64_t>& counted,
                     const std::function<void(SegmentResult&)>& use,
                     LevelSpread* levels = nullptr) {
  codec::SoundReader* reader = opened.reader.get();
  const codec::SoundInfo& info = reader->info();
  const int output_rate = job.rate.value_or(default_rate_for(info.rate));
  // A length the header claims is a hint: it tells the progress and a shortfall, and is
  // refused at once only where the bytes make it a fact (LengthWatch).
  LengthWatch length(input, info, output_rate, counted, stop);
  PassState pass(length);
  SoundResult& result = pass.result;
  result.input_rate = info.rate;
  result.length_hint = claimed_frames(info);
  result.expected_frames = info.frames_known ? claimed_frames(info) : 0;
  result.rate = output_rate;
  result.data_size_zero = info.data_size_zero;
  double seconds = 0;  // the input's time before the part at hand
  for (;;) {
    const std::int64_t before = result.input_frames;
    run_part(opened, spread, stages, guard, stop, progress, use, pass, levels);
    seconds += static_cast<double>(result.input_frames - before) / reader->info().rate;
    const codec::SoundInfo previous = reader->info();
    if (!reader->error().empty() || !reader->next_part()) break;
    note_change(previous, reader->info(), seconds, result);
  }
  const codec::Damage damage = reader->damage();
  result.damaged_frames = damage.frames;
  result.damaged_silence = damage.silent_seconds;
  return result;
}

// The largest magnitude of the input's samples as the conversion makes them, and how the
// input's own spread.
struct MeasuredPeak {
  double peak = 0;
  LevelSpread levels;
};
MeasuredPeak measure_peak(SeekableSource& input, OpenInput& opened, const Job& job,
                          const SegmentSpread& spread, StopCheck& stop, ProgressListener& progress,
                          std::optional<std::int64_t>& counted) {
  SampleGuard guard;
  MeasuredPeak measured;
  run_pass(
      input, opened, job, spread, SegmentStages{0, 0, 1.0, true, true}, guard, stop, progress,
      counted, [&](SegmentResult& done) { measured.peak = std::max(measured.peak, done.peak); },
      &measured.levels);
  return measured;
}

// The peak --norm brings a file to: the level asked, but never above the highest the dither
// leaves room for (a hair below it, for the rounding of the gain).
double norm_target(double peak_db) {
  constexpr double kBelowTheHighest = 1 - 0x1.0p-20;
  return std::min(std::pow(10.0, peak_db / 20.0), Quantiser::kHighestUnclipped * kBelowTheHighest);
}

const double kMostNormGain = std::pow(10.0, kMostGainDb / 20.0);

// An 8-bit mono input already at the output's rate: its samples are the output's bytes as
// they are (a signed one's with the top bit flipped). Nothing is gained by resampling or
// dithering them, and the dither would add half a step of noise.
bool is_copy(const codec::SoundInfo& info, const Job& job, const SoundSettings& settings) {
  const bool eight_bit = info.format == codec::SampleFormat::UnsignedEightBit ||
                         info.format == codec::SampleFormat::SignedEightBit;
  return eight_bit && info.channels == 1 &&
         job.rate.value_or(default_rate_for(info.rate)) == info.rate && !settings.peak_db &&
         !settings.gain_db;
}

SoundResult copy_samples(codec::SoundReader& reader, SourceFile& file, ByteSink& output, bool peaks,
                         StopCheck& stop, ProgressListener& progress) {
  const codec::SoundInfo& info = reader.info();
  SoundResult result;
  result.input_rate = info.rate;
  result.rate = info.rate;
  result.length_hint = claimed_frames(info);
  result.expected_frames = info.frames_known ? result.length_hint : 0;
  result.copied = true;
  result.data_size_zero = info.data_size_zero;
  const unsigned char flip = info.format == codec::SampleFormat::SignedEightBit ? 0x80 : 0;
  int steps = 0;
  std::string bytes(kBlockFrames, '\0');
  for (;;) {
    stop.end_if_stopped();
    bytes.resize(kBlockFrames);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t count = reader.read_raw(data, bytes.size());
    file.rethrow_failure();
    for (std::size_t i = 0; i < count; ++i) data[i] ^= flip;
    if (peaks) steps = std::max(steps, steps_from_midpoint(data, count));
    bytes.resize(count);
    output.write(bytes);
    result.sample_bytes += count;
    check_length(result.sample_bytes);
    count_block(count, reader, result, result.length_hint, progress);
    if (count == 0) break;
  }
  if (peaks) result.peak = steps / 128.0;
  return result;
}

// The output, the header's place kept before the first samples (its length is known only at
// the end, and written last): an input that turns out to give none leaves nothing written.
class SamplesAfterHeader final : public RewritableSink {
 public:
  explicit SamplesAfterHeader(RewritableSink& output) : output_(output) {}
  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    begin();
    output_.write(bytes);
  }
  void write_at(std::uint64_t offset, std::string_view bytes) override {
    begin();
    output_.write_at(offset, bytes);
  }
  void close() override {
    begin();
    output_.close();
  }

 private:
  void begin() {
    if (!begun_) output_.write(std::string(SndHeader::kSize, '\0'));
    begun_ = true;
  }

  RewritableSink& output_;
  bool begun_ = false;
};

void finish_output(RewritableSink& output, const Job& job, const SoundResult& result, StopCheck& stop) {
  output.write_at(
      0, snd_header_bytes(job.header_name, result.rate, static_cast<double>(result.sample_bytes)));
  output.close();
  stop.end_if_stopped();
}

}  // namespace

SoundResult convert_sound(SeekableSource& input, RewritableSink& output, const Job& job, StopCheck& stop,
                          ProgressListener* progress) {
  return convert_sound(input, output, job, SoundSettings{}, stop, progress);
}

SoundResult convert_sound(SeekableSource& input, RewritableSink& given_output, const Job& job,
                          const SoundSettings& settings, StopCheck& stop,
                          ProgressListener* progress, const SegmentSpread& spread) {
  SamplesAfterHeader output(given_output);
  // --norm reads the input twice: a pipe is first read whole into its scratch file, so that
  // the decoder is never handed the pipe itself, which it could read only once.
  const bool measures = settings.peak_db.has_value();
  if (measures) {
    input.keep_all(true);
    input.length();
  }
  auto opened = std::make_unique<OpenInput>(input);
  if (is_copy(opened->reader->info(), job, settings)) {
    // Its output is no longer than its input: only a count that is certain is refused before
    // the copy, any other once the bytes copied pass the limit.
    const codec::SoundInfo& info = opened->reader->info();
    if (info.frames_certain && makes_too_long(claimed_frames(info), info.rate, info.rate)) {
      raise_failure(FailureKind::TooLong);
    }
    PassProgress whole(progress, 0, 1);
    const SoundResult result =
        copy_samples(*opened->reader, opened->file, output, settings.reports_peak, stop, whole);
    check_something_decoded(opened->reader->info(), result);
    finish_output(output, job, result, stop);
    return result;
  }
  double gain = settings.gain_db ? std::pow(10.0, *settings.gain_db / 20.0) : 1.0;
  bool gain_limited = false;
  std::optional<LonePeak> lone_peak;
  std::optional<std::int64_t> counted;  // the input's frames, once counted
  if (measures) {
    PassProgress first(progress, 0, 0.5);
    const MeasuredPeak measured = measure_peak(input, *opened, job, spread, stop, first, counted);
    const double peak = measured.peak;
    lone_peak = measured.levels.lone_peak();
    // Silence stays as it is: no gain makes a level of it.
    if (peak > 0) {
      gain = norm_target(*settings.peak_db) / peak;
      gain_limited = gain > kMostNormGain;
      if (gain_limited) gain = kMostNormGain;
    }
    opened.reset();
    opened = std::make_unique<OpenInput>(input);
  }
  PassProgress second(progress, measures ? 0.5 : 0, measures ? 0.5 : 1);

  SampleGuard guard;
  std::uint64_t clipped = 0;
  double peak = 0;
  SoundResult result =
      run_pass(input, *opened, job, spread, SegmentStages{0, 0, gain, false, settings.reports_peak},
               guard, stop, second, counted, [&](SegmentResult& done) {
                 output.write(done.bytes);
                 clipped += done.clipped;
                 peak = std::max(peak, done.peak);
               });
  if (settings.reports_peak) result.peak = peak;
  result.lone_peak = lone_peak;
  check_something_decoded(opened->reader->info(), result);
  result.clipped = clipped;
  result.not_numbers = guard.not_numbers();
  result.infinite = guard.infinite();
  result.samples_guarded = guard.looked_at();
  result.gain_db = 20 * std::log10(gain);
  result.gain_limited = gain_limited;
  finish_output(output, job, result, stop);
  return result;
}

}  // namespace sndconv
