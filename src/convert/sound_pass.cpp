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
// The decoded input the segments in flight hold at most: 95 s of 44.1 kHz stereo, whatever
// the number of threads; a sound of many channels has four segments in flight all the same,
// so that a decoder faster than the segments' work keeps a few helpers busy.
constexpr std::size_t kMostHeldInput = std::size_t{32} << 20;
constexpr std::size_t kFewestHeld = 4;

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
       const SegmentStages& stages, bool counts_levels)
      : info(info),
        plan(info.rate, result.rate, spread.segment_length,
             static_cast<std::int64_t>(SilenceGate::reach_at(result.rate)),
             codec::Resampler::reach(info.rate, result.rate)),
        stages(std::make_shared<const SegmentStages>(stages)),
        helpers(spread.pool == nullptr ? 0 : static_cast<std::size_t>(spread.pool->helpers())),
        here(helpers == 0 || !plan.cuts()),
        input(std::make_shared<const SegmentInput>(
            SegmentInput{info.channels, MixDown(info.channels, info.places), counts_levels,
                         info.integer_samples})),
        // The frames expected of this part: the header's for the first, none known for the
        // others.
        expected(result.input_frames == 0 ? result.expected_frames : 0),
        block_frames(std::min<std::size_t>(
            frames_per_block(info.rate, result.rate),
            static_cast<std::size_t>(info.frames_known ? std::max<std::int64_t>(expected, kShortBlock)
                                                       : kShortBlock))),
        next(plan.segment(0)) {
    if (here) frames.resize(block_frames * static_cast<std::size_t>(info.channels));
  }

  // The segments in flight at once: enough for every thread, and for blocks decoded here no
  // more than kMostHeldInput of their frames, or kFewestHeld segments of many channels.
  std::size_t most_in_flight() const {
    const std::size_t for_threads = kSegmentsPerThread * (helpers + 1);
    if (by_position) return for_threads;
    const SegmentPlan::Segment segment = plan.segment(1);
    const auto input_bytes = static_cast<std::size_t>(segment.end_input - segment.first_input) *
                             static_cast<std::size_t>(info.channels) * sizeof(float);
    const std::size_t held = kMostHeldInput / std::max<std::size_t>(input_bytes, 1);
    return std::min(for_threads, std::max(held, kFewestHeld));
  }

  const codec::SoundInfo& info;
  const SegmentPlan plan;
  const std::shared_ptr<const SegmentStages> stages;
  const std::size_t helpers;
  const bool here;
  const std::shared_ptr<const SegmentInput> input;
  const std::int64_t expected;
  const std::size_t block_frames;
  bool by_position = false;  // each segment reads its own frames
  std::vector<float> frames;  // a block worked on here
  std::vector<float> mono;
  const std::shared_ptr<BlockStore> blocks = std::make_shared<BlockStore>();
  // The segments whose input is being read (their inputs overlap: a frame may go to two),
  // the next one to be opened, and the segments handed on.
  std::deque<OpenSegment> open;
  SegmentPlan::Segment next;
  std::int64_t opened_count = 0;
  std::int64_t handed_on = 0;
  std::int64_t read_to = 0;   // the input frames of the part read
  std::int64_t own_from = 0;  // the first frame of the next segment's own
  std::optional<SegmentsInOrder> segments;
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
  result_.decoder = opened.reader->decoder_name();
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
  part_ = std::make_unique<Part>(info, result_, spread_, stages_, levels_ != nullptr);
  Part& part = *part_;
  const std::optional<codec::PlainSamples> plain = plain_by_position();
  part.by_position = plain.has_value();
  part.segments.emplace(spread_.pool, part.most_in_flight(), [this](SegmentResult& done) {
    count_own(done);
    use_made(done);
    spare(done);
  });
  if (plain) {
    read_by_position(*plain);
    return end_part();
  }
  while (read_block()) {
    while (!part.open.empty() && part.open.front().place.end_input <= part.read_to) end_front(false);
    // The oldest segment worked on here is the output's next part: what it has made so far
    // goes on now.
    if (!part.open.empty() && part.open.front().work) use_so_far(part.open.front().made);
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
  const PositionedReads& reads = *input_.positioned_reads();
  for (std::int64_t index = 0;; ++index) {
    stop_.end_if_stopped();
    const SegmentPlan::Segment place = part.plan.segment(index);
    // As the reading of blocks has it: the first segment whose input would go past the
    // sound's end takes it to its end.
    const bool last = place.end_input > plain.frames;
    const std::int64_t end = last ? plain.frames : place.end_input;
    const std::int64_t own_from = std::exchange(
        part.own_from,
        last ? plain.frames : std::min(part.plan.segment(index + 1).first_input, place.end_input));
    SegmentResult room;
    room.bytes = take_spare(spare_bytes_);
    room.bytes.reserve(static_cast<std::size_t>(place.end_output - place.first_output));
    part.segments->add([place, last, end, own_from, own_to = part.own_from, &reads, plain,
                        input = part.input, stages = part.stages, room = std::move(room)]() mutable {
      PlainFeed feed(reads, plain);
      return work_on_own_input(place, last, end, own_from, own_to, *input, feed, *stages,
                               std::move(room));
    });
    if (last) break;
  }
}

void SoundPass::end_part() {
  Part& part = *part_;
  part.segments->finish();
  output_made_ += static_cast<std::int64_t>(
      std::llround(static_cast<double>(part.read_to) * result_.rate / part.info.rate));
  part_.reset();
}

bool SoundPass::read_block() {
  Part& part = *part_;
  codec::SoundReader& reader = *opened_.reader;
  stop_.end_if_stopped();
  std::shared_ptr<DecodedBlock> block;
  float* frames = part.frames.data();
  if (!part.here) {
    block = part.blocks->take(part.block_frames * static_cast<std::size_t>(part.info.channels));
    frames = block->samples.data();
  }
  const std::size_t count = reader.read(frames, part.block_frames);
  opened_.file.rethrow_failure();
  count_decoded(count, reader, result_, length_.counted().value_or(result_.length_hint),
                progress_);
  if (count == 0) return false;
  const std::int64_t block_end = part.read_to + static_cast<std::int64_t>(count);
  length_.decoded(static_cast<double>(output_made_) +
                  output_of(block_end, part.info.rate, result_.rate));
  if (part.here) {
    work_on_block_here(count, block_end);
  } else {
    block->first_frame = part.read_to;
    block->frames = count;
    hand_out_block(block, block_end);
  }
  part.read_to = block_end;
  return true;
}

void SoundPass::work_on_block_here(std::size_t count, std::int64_t block_end) {
  Part& part = *part_;
  if (!part.input->integers) {
    guard_.make_safe(part.frames.data(), count * static_cast<std::size_t>(part.info.channels));
  }
  part.input->mix_down.mix(part.frames.data(), count, part.mono);
  if (levels_ != nullptr) levels_->count(part.mono.data(), count);
  while (part.next.first_input < block_end) open_next();
  for (OpenSegment& segment : part.open) {
    const std::int64_t from = std::max(segment.place.first_input, part.read_to) - part.read_to;
    const std::int64_t to = std::min(segment.place.end_input, block_end) - part.read_to;
    segment.work->take(part.mono.data() + from, static_cast<std::size_t>(to - from),
                       segment.made);
  }
}

void SoundPass::hand_out_block(const std::shared_ptr<const DecodedBlock>& block,
                               std::int64_t block_end) {
  Part& part = *part_;
  while (part.next.first_input < block_end) open_next();
  // Every open segment's input reaches into the block: the segments open are those whose
  // input has begun and not ended.
  for (OpenSegment& segment : part.open) segment.blocks.push_back(block);
}

void SoundPass::open_next() {
  Part& part = *part_;
  OpenSegment segment{part.next, part.opened_count, {}, nullptr, {}};
  if (part.here) segment.work = std::make_unique<SegmentWork>(part.next, *part.stages);
  part.open.push_back(std::move(segment));
  part.next = part.plan.segment(++part.opened_count);
}

void SoundPass::end_front(bool last) {
  Part& part = *part_;
  OpenSegment& segment = part.open.front();
  if (segment.work) {
    segment.work->finish(last, segment.made);
    use_so_far(segment.made);
  } else {
    hand_to_pool(segment, last);
  }
  ++part.handed_on;
  part.open.pop_front();
}

void SoundPass::hand_to_pool(OpenSegment& segment, bool last) {
  Part& part = *part_;
  const SegmentPlan::Segment& place = segment.place;
  const std::int64_t end = last ? part.read_to : place.end_input;
  const std::int64_t own_from = std::exchange(
      part.own_from,
      last ? part.read_to
           : std::min(part.plan.segment(segment.index + 1).first_input, place.end_input));
  const std::int64_t own_to = part.own_from;
  BlockFeed feed(std::move(segment.blocks), part.info.channels);
  if (last && part.handed_on == 0) {
    // A short sound: its one segment is this thread's, as a short file of a batch's is.
    SegmentResult done =
        work_on_own_input(place, true, end, own_from, own_to, *part.input, feed, *part.stages);
    count_own(done);
    use_made(done);
    return;
  }
  SegmentResult room;
  room.bytes = take_spare(spare_bytes_);
  room.bytes.reserve(static_cast<std::size_t>(place.end_output - place.first_output));
  part.segments->add([place, last, end, own_from, own_to, feed = std::move(feed),
                      input = part.input, stages = part.stages, room = std::move(room)]() mutable {
    return work_on_own_input(place, last, end, own_from, own_to, *input, feed, *stages,
                             std::move(room));
  });
}

void SoundPass::count_own(SegmentResult& done) {
  Part& part = *part_;
  guard_.add(done.guard);
  if (levels_ != nullptr) levels_->add(done.levels);
  // The frames decoded here were counted as they came.
  if (!part.by_position || done.own_frames == 0) return;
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
}

void SoundPass::use_so_far(SegmentResult& made) {
  use_made(made);
  made.bytes.clear();
  made.clipped = 0;
  made.peak = 0;
}

void SoundPass::spare(SegmentResult& done) { spare_bytes_.push_back(std::move(done.bytes)); }

}  // namespace sndconv
