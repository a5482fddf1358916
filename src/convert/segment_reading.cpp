#include "convert/segment_reading.h"

#include <algorithm>
#include <span>

#include "convert/byte_stream.h"

namespace sndconv {

namespace {

// The bytes read at a time: a few pages, so that the block's floats stay in the cache and
// below the size the allocator takes fresh from the system each time.
constexpr std::size_t kReadBytes = std::size_t{1} << 15;
// The frames a segment takes at a time, whatever their size.
constexpr std::size_t kMostFrames = 8192;

}  // namespace

SegmentResult work_on_own_input(const SegmentPlan::Segment& place, bool last, std::int64_t end,
                                std::int64_t own_from, std::int64_t own_to,
                                const SegmentInput& input, FrameFeed& feed,
                                const SegmentStages& stages, SegmentResult result) {
  const auto channels = static_cast<std::size_t>(input.channels);
  const std::size_t most = std::clamp<std::size_t>(kReadBytes / (channels * sizeof(float)), 1,
                                                   kMostFrames);
  std::vector<float> safe;  // a block that held samples to make safe
  std::vector<float> mono;
  // The frames that are not its own are made safe all the same, and not counted; integers need
  // no guard.
  SampleGuard not_counted;
  SegmentWork work(place, stages);
  for (std::int64_t at = place.first_input; at < end;) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(most), end - at));
    std::size_t count = 0;
    const float* frames = feed.give(at, wanted, count);
    if (count == 0) break;
    // Its own frames within the block: [from, to) of it.
    const auto block_end = at + static_cast<std::int64_t>(count);
    const auto from = static_cast<std::size_t>(std::clamp(own_from, at, block_end) - at);
    const auto to = static_cast<std::size_t>(std::clamp(own_to, at, block_end) - at);
    if (!input.integers) {
      // Nearly every block holds only usual values, and is mixed where it lies; another is
      // copied and made safe first.
      if (SampleGuard::all_usual(frames, count * channels)) {
        result.guard.count_usual((to - from) * channels);
      } else {
        safe.assign(frames, frames + count * channels);
        not_counted.make_safe(safe.data(), from * channels);
        result.guard.make_safe(safe.data() + from * channels, (to - from) * channels);
        not_counted.make_safe(safe.data() + to * channels, (count - to) * channels);
        frames = safe.data();
      }
    }
    input.mix_down.mix(frames, count, mono);
    if (input.counts_levels) result.levels.count(mono.data() + from, to - from);
    result.own_frames += static_cast<std::int64_t>(to - from);
    work.take(mono.data(), count, result);
    at = block_end;
  }
  work.finish(last, result);
  return result;
}

PlainFeed::PlainFeed(const PositionedReads& reads, const codec::PlainSamples& samples)
    : reads_(reads), samples_(samples) {}

const float* PlainFeed::give(std::int64_t at, std::size_t most, std::size_t& count) {
  const std::size_t frame_bytes = samples_.frame_bytes();
  // Never past the data's end: what follows it is another chunk's.
  most = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(most), samples_.frames - at));
  bytes_.resize(most * frame_bytes);
  const auto position =
      static_cast<std::uint64_t>(samples_.offset + at * static_cast<std::int64_t>(frame_bytes));
  count = reads_.read_at(position, std::span<char>(bytes_)) / frame_bytes;
  const std::size_t samples = count * static_cast<std::size_t>(samples_.channels);
  frames_.resize(samples);
  codec::plain_to_floats(samples_.encoding, samples_.big_endian,
                         reinterpret_cast<const unsigned char*>(bytes_.data()), samples,
                         frames_.data());
  return frames_.data();
}

std::shared_ptr<DecodedBlock> BlockStore::take(std::size_t samples) {
  std::unique_ptr<DecodedBlock> block;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!spares_.empty()) {
      block = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  if (!block) block = std::make_unique<DecodedBlock>();
  block->samples.resize(samples);
  block->frames = 0;
  return {block.release(), [store = shared_from_this()](DecodedBlock* done) { store->give_back(done); }};
}

void BlockStore::give_back(DecodedBlock* block) {
  std::unique_ptr<DecodedBlock> owned(block);
  const std::lock_guard<std::mutex> lock(mutex_);
  spares_.push_back(std::move(owned));
}

BlockFeed::BlockFeed(std::vector<std::shared_ptr<const DecodedBlock>> blocks, int channels)
    : blocks_(std::move(blocks)), channels_(static_cast<std::size_t>(channels)) {}

const float* BlockFeed::give(std::int64_t at, std::size_t most, std::size_t& count) {
  while (next_ < blocks_.size() &&
         blocks_[next_]->first_frame + static_cast<std::int64_t>(blocks_[next_]->frames) <= at) {
    ++next_;
  }
  count = 0;
  if (next_ == blocks_.size() || blocks_[next_]->first_frame > at) return nullptr;
  const DecodedBlock& block = *blocks_[next_];
  const auto offset = static_cast<std::size_t>(at - block.first_frame);
  count = std::min(most, block.frames - offset);
  return block.samples.data() + offset * channels_;
}

}  // namespace sndconv
