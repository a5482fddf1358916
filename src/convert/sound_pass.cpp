#include "convert/sound_pass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "codec/resampler.h"
#include "codec/sound_reader.h"
#include "convert/byte_stream.h"
#include "convert/length_claim.h"
#include "convert/open_input.h"
#include "convert/player_rates.h"
#include "convert/progress_listener.h"
#include "convert/sample_guard.h"
#include "convert/sample_levels.h"
#include "convert/segment_reading.h"
#include "convert/silence_gate.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

namespace {

constexpr std::size_t kBlockFrames = 8192;
// An uncut sound's output is held a block at a time: an input at a few Hz reads fewer frames
// at a time, so that a block never makes more than this.
constexpr double kMostBlockOutput = 65536;
// A short file needs no block longer than itself (and one whose header claims many channels
// no buffer of a full block of them). A file whose length is not known is read in short
// blocks all the same.
constexpr std::int64_t kShortBlock = 1024;

std::size_t frames_per_block(int input_rate, int output_rate) {
  const double ratio = static_cast<double>(output_rate) / input_rate;
  const auto frames = static_cast<std::size_t>(kMostBlockOutput / ratio);
  return std::clamp<std::size_t>(frames, 1, kBlockFrames);
}
// The segments in flight at once, for each thread that works on them (the helpers and the
// reading thread, which works on them too while it waits): one being worked on, one waiting,
// so that no helper waits for the reader while the reader keeps up.
constexpr std::size_t kSegmentsPerThread = 2;

template <typename Buffer>
Buffer take_spare(std::vector<Buffer>& spares) {
  if (spares.empty()) return {};
  Buffer buffer = std::move(spares.back());
  spares.pop_back();
  buffer.clear();
  return buffer;
}

// The first change of shape between the parts of a sound, in the result's words.
void note_change(const codec::SoundInfo& before, const codec::SoundInfo& after, double at,
                 SoundResult& result) {
  if (result.change) return;
  result.change = ShapeChange{at, before.rate, after.rate, before.channels, after.channels};
}

}  // namespace

void count_decoded(std::size_t count, const codec::SoundReader& reader, SoundResult& result,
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

// The part of the open input at hand (all of it, unless its rate or channels change part way),
// cut into segments. With helper threads the segments' inputs are handed to them; without, or
// for a part of one segment, each segment's work goes on here as its input comes, with no more
// memory than a block. Each part has its own resampler from its own rate, its tail flushed at
// the part's end, so that the parts join with no gap and no overlap.
struct SoundPass::Part {
  Part(const codec::SoundInfo& info, const SoundResult& result, const SegmentSpread& spread,
       const SegmentStages& stages, UseSegment use)
      : info(info),
        plan(info.rate, result.rate, spread.segment_length,
             static_cast<std::int64_t>(SilenceGate::reach_at(result.rate)),
             codec::Resampler::reach(info.rate, result.rate)),
        stages(std::make_shared<const SegmentStages>(stages)),
        helpers(spread.pool == nullptr ? 0 : static_cast<std::size_t>(spread.pool->helpers())),
        here(helpers == 0 || !plan.cuts()),
        mix_down(info.channels, info.places),
        // The frames expected of this part: the header's for the first, none known for the
        // others.
        expected(result.input_frames == 0 ? result.expected_frames : 0),
        block_frames(std::min<std::size_t>(
            frames_per_block(info.rate, result.rate),
            static_cast<std::size_t>(info.frames_known ? std::max<std::int64_t>(expected, kShortBlock)
                                                       : kShortBlock))),
        frames(block_frames * static_cast<std::size_t>(info.channels)),
        next(plan.segment(0)),
        segments(spread.pool, kSegmentsPerThread * (helpers + 1), std::move(use)) {}

  const codec::SoundInfo& info;
  const SegmentPlan plan;
  const std::shared_ptr<const SegmentStages> stages;
  const std::size_t helpers;
  const bool here;
  const MixDown mix_down;
  const std::int64_t expected;
  const std::size_t block_frames;
  std::vector<float> frames;
  std::vector<float> mono;
  // The segments whose input is being read (their inputs overlap: a frame may go to two),
  // the next one to be opened, and the segments handed on.
  std::deque<OpenSegment> open;
  SegmentPlan::Segment next;
  std::int64_t opened_count = 0;
  std::int64_t handed_on = 0;
  std::int64_t read_to = 0;  // the input frames of the part read
  SegmentsInOrder segments;
};

SoundPass::SoundPass(SeekableSource& input, OpenInput& opened, const Job& job,
                     const SegmentSpread& spread, const SegmentStages& stages, SampleGuard& guard,
                     StopCheck& stop, ProgressListener& progress,
                     std::optional<std::int64_t>& counted, UseSegment use, LevelSpread* levels)
    : input_(input),
      opened_(opened),
      spread_(spread),
      stages_(stages),
      guard_(guard),
      stop_(stop),
      progress_(progress),
      use_(std::move(use)),
      levels_(levels),
      // A length the header claims is a hint: it tells the progress and a shortfall, and is
      // refused at once only where the bytes make it a fact (LengthWatch).
      length_(input, opened.reader->info(),
              job.rate.value_or(default_rate_for(opened.reader->info().rate)), counted, stop) {
  const codec::SoundInfo& info = opened.reader->info();
  result_.input_rate = info.rate;
  result_.length_hint = claimed_frames(info);
  result_.expected_frames = info.frames_known ? claimed_frames(info) : 0;
  result_.rate = job.rate.value_or(default_rate_for(info.rate));
  result_.data_size_zero = info.data_size_zero;
}

SoundPass::~SoundPass() = default;

SoundResult SoundPass::run() {
  codec::SoundReader& reader = *opened_.reader;
  double seconds = 0;  // the input's time before the part at hand
  for (;;) {
    const std::int64_t before = result_.input_frames;
    run_part();
    seconds += static_cast<double>(result_.input_frames - before) / reader.info().rate;
    const codec::SoundInfo previous = reader.info();
    if (!reader.error().empty() || !reader.next_part()) break;
    note_change(previous, reader.info(), seconds, result_);
  }
  const codec::Damage damage = reader.damage();
  result_.damaged_frames = damage.frames;
  result_.damaged_silence = damage.silent_seconds;
  return std::move(result_);
}

void SoundPass::run_part() {
  const codec::SoundInfo& info = opened_.reader->info();
  stages_.input_rate = info.rate;
  stages_.output_rate = result_.rate;
  stages_.first_output = output_made_;
  part_ = std::make_unique<Part>(info, result_, spread_, stages_, [this](SegmentResult& done) {
    count_own(done);
    use_made(done);
    spare(done);
  });
  Part& part = *part_;
  if (const std::optional<codec::PlainSamples> plain = plain_by_position()) {
    read_by_position(*plain);
    return end_part();
  }
  while (read_block()) {
    while (!part.open.empty() && part.open.front().place.end_input <= part.read_to) end_front(false);
    // The oldest segment worked on here is the output's next part: what it has made so far
    // goes on now.
    if (!part.open.empty() && part.open.front().work) use_made(part.open.front().made);
  }
  // The input ends inside the oldest open segment: it takes the sound to its end, and the
  // one opened after it is not needed.
  if (part.open.empty()) open_next();
  end_front(true);
  end_part();
}

std::optional<codec::PlainSamples> SoundPass::plain_by_position() {
  const Part& part = *part_;
  // Only a sound of several segments, whose frames are a fact, on helper threads; and only
  // its first part (a file of plain samples has one).
  if (part.here || input_.positioned_reads() == nullptr || !part.info.frames_certain ||
      result_.input_frames > 0 || part.info.frames <= part.next.end_input) {
    return std::nullopt;
  }
  std::optional<codec::PlainSamples> plain = opened_.reader->plain_samples();
  if (plain && plain->frames != part.info.frames) plain.reset();
  return plain;
}

void SoundPass::read_by_position(const codec::PlainSamples& plain) {
  Part& part = *part_;
  const auto input = std::make_shared<const PlainInput>(
      PlainInput{*input_.positioned_reads(), plain, part.mix_down, levels_ != nullptr});
  std::int64_t own_from = 0;
  for (std::int64_t index = 0;; ++index) {
    stop_.end_if_stopped();
    const SegmentPlan::Segment place = part.plan.segment(index);
    // As the reading of blocks has it: the first segment whose input would go past the
    // sound's end takes it to its end.
    const bool last = place.end_input > plain.frames;
    const std::int64_t own_to =
        last ? plain.frames : std::min(part.plan.segment(index + 1).first_input, place.end_input);
    SegmentResult room;
    room.bytes = take_spare(spare_bytes_);
    room.bytes.reserve(static_cast<std::size_t>(place.end_output - place.first_output));
    part.segments.add([place, last, own_from, own_to, input, stages = part.stages,
                       room = std::move(room)]() mutable {
      return read_and_work_on_segment(place, last, own_from, own_to, *input, *stages,
                                      std::move(room));
    });
    own_from = own_to;
    if (last) break;
  }
}

void SoundPass::end_part() {
  Part& part = *part_;
  part.segments.finish();
  output_made_ += static_cast<std::int64_t>(
      std::llround(static_cast<double>(part.read_to) * result_.rate / part.info.rate));
  part_.reset();
}

bool SoundPass::read_block() {
  Part& part = *part_;
  codec::SoundReader& reader = *opened_.reader;
  stop_.end_if_stopped();
  const std::size_t count = reader.read(part.frames.data(), part.block_frames);
  opened_.file.rethrow_failure();
  count_decoded(count, reader, result_, length_.counted().value_or(result_.length_hint),
                progress_);
  if (count == 0) return false;
  const std::int64_t block_end = part.read_to + static_cast<std::int64_t>(count);
  length_.decoded(static_cast<double>(output_made_) +
                  output_of(block_end, part.info.rate, result_.rate));
  if (!part.info.integer_samples) {
    guard_.make_safe(part.frames.data(), count * static_cast<std::size_t>(part.info.channels));
  }
  part.mix_down.mix(part.frames.data(), count, part.mono);
  if (levels_ != nullptr) levels_->count(part.mono.data(), count);
  hand_out_block(block_end);
  part.read_to = block_end;
  return true;
}

void SoundPass::hand_out_block(std::int64_t block_end) {
  Part& part = *part_;
  while (part.next.first_input < block_end) open_next();
  for (OpenSegment& segment : part.open) {
    const std::int64_t from = std::max(segment.place.first_input, part.read_to) - part.read_to;
    const std::int64_t to = std::min(segment.place.end_input, block_end) - part.read_to;
    if (segment.work) {
      segment.work->take(part.mono.data() + from, static_cast<std::size_t>(to - from),
                         segment.made);
    } else {
      segment.input.insert(segment.input.end(), part.mono.begin() + from, part.mono.begin() + to);
    }
  }
}

void SoundPass::open_next() {
  Part& part = *part_;
  OpenSegment segment{part.next, {}, nullptr, {}};
  if (part.here) {
    segment.work = std::make_unique<SegmentWork>(part.next, *part.stages);
  } else {
    // No more room than the input is expected to fill (a short file's is short).
    std::int64_t room = part.next.end_input - part.next.first_input;
    if (part.expected > 0) room = std::min(room, part.expected - part.next.first_input + 1);
    segment.input = take_spare(spare_inputs_);
    segment.input.reserve(static_cast<std::size_t>(std::max<std::int64_t>(room, 0)));
  }
  part.open.push_back(std::move(segment));
  part.next = part.plan.segment(++part.opened_count);
}

void SoundPass::end_front(bool last) {
  Part& part = *part_;
  OpenSegment& segment = part.open.front();
  if (segment.work) {
    segment.work->finish(last, segment.made);
    use_made(segment.made);
  } else if (last && part.handed_on == 0) {
    // A short sound: its one segment is this thread's, as a short file of a batch's is.
    SegmentResult done =
        work_on_segment(segment.place, true, std::move(segment.input), *part.stages);
    use_made(done);
  } else {
    hand_to_pool(segment, last);
  }
  ++part.handed_on;
  part.open.pop_front();
}

void SoundPass::hand_to_pool(OpenSegment& segment, bool last) {
  // What the segment's work takes: its input and the room for its bytes.
  struct Pieces {
    std::vector<float> input;
    SegmentResult result;
  };
  auto pieces = std::make_shared<Pieces>();
  pieces->input = std::move(segment.input);
  pieces->result.bytes = take_spare(spare_bytes_);
  pieces->result.bytes.reserve(
      static_cast<std::size_t>(segment.place.end_output - segment.place.first_output));
  part_->segments.add([place = segment.place, last, pieces, stages = part_->stages] {
    return work_on_segment(place, last, std::move(pieces->input), *stages,
                           std::move(pieces->result));
  });
}

void SoundPass::count_own(SegmentResult& done) {
  if (done.own_frames == 0) return;
  Part& part = *part_;
  guard_.add(done.guard);
  if (levels_ != nullptr) levels_->add(done.levels);
  part.read_to += done.own_frames;
  result_.input_frames += done.own_frames;
  const std::int64_t whole = length_.counted().value_or(result_.length_hint);
  if (whole > 0) {
    progress_.update(
        std::min(1.0, static_cast<double>(result_.input_frames) / static_cast<double>(whole)));
  }
  length_.decoded(static_cast<double>(output_made_) +
                  output_of(part.read_to, part.info.rate, result_.rate));
}

void SoundPass::use_made(SegmentResult& made) {
  result_.sample_bytes += made.bytes.size();
  check_length(result_.sample_bytes);
  use_(made);
  made.bytes.clear();
  made.clipped = 0;
  made.peak = 0;
}

void SoundPass::spare(SegmentResult& done) {
  if (done.input.capacity() > 0) spare_inputs_.push_back(std::move(done.input));
  spare_bytes_.push_back(std::move(done.bytes));
}

}  // namespace sndconv
