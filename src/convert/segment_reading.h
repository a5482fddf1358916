#pragma once
// A segment that makes its own input ready, on its own thread: its frames as the input holds
// them (plain samples it reads by position, or blocks the reading thread decoded), made safe,
// mixed down, their levels counted and worked on there, a block at a time. The frames a
// segment takes overlap its neighbours'; of them it counts only its own (each frame of the
// sound is one segment's), so that the counts and levels of the whole are those of one
// reading.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/plain_samples.h"
#include "convert/mix_down.h"
#include "convert/segment_plan.h"
#include "convert/segment_work.h"
#include "convert/segments_in_order.h"

namespace sndconv {

class PositionedReads;

// Where a segment's frames come from.
class FrameFeed {
 public:
  virtual ~FrameFeed() = default;
  // Up to `most` interleaved frames from the input's frame `at` on, `count` of them (0 where
  // the input holds no more), where they lie until the next call. Called for frames in order.
  virtual const float* give(std::int64_t at, std::size_t most, std::size_t& count) = 0;
};

// What every segment of a part of the sound works with.
struct SegmentInput {
  int channels = 0;
  MixDown mix_down;
  bool counts_levels = false;  // the mixed samples' levels too
  bool integers = false;       // integer samples, never NaN or infinite: not made safe
};

// The segment's input frames from place.first_input to `end` (exclusive), given by `feed`;
// [own_from, own_to) of them its own. Its result's bytes go after those `result` holds.
SegmentResult work_on_own_input(const SegmentPlan::Segment& place, bool last, std::int64_t end,
                                std::int64_t own_from, std::int64_t own_to,
                                const SegmentInput& input, FrameFeed& feed,
                                const SegmentStages& stages, SegmentResult result = {});

// Plain samples read by position (a failure of the input is raised; a frame the file no
// longer holds ends the input there).
class PlainFeed final : public FrameFeed {
 public:
  PlainFeed(const PositionedReads& reads, const codec::PlainSamples& samples);
  const float* give(std::int64_t at, std::size_t most, std::size_t& count) override;

 private:
  const PositionedReads& reads_;
  codec::PlainSamples samples_;
  std::vector<char> bytes_;
  std::vector<float> frames_;
};

// Frames the reading thread decoded, a block at a time, shared by the segments whose input
// they are.
struct DecodedBlock {
  std::int64_t first_frame = 0;  // of the part
  std::size_t frames = 0;
  std::vector<float> samples;  // interleaved
};

// The blocks of a part, each given back for the next ones once no segment holds it (a fresh
// allocation of a block would be taken from the system again, page by page). Shared by the
// reading thread and the helpers; one mutex keeps the spares.
class BlockStore : public std::enable_shared_from_this<BlockStore> {
 public:
  // A spare block or a new one, with room for `samples`.
  std::shared_ptr<DecodedBlock> take(std::size_t samples);

 private:
  void give_back(DecodedBlock* block);

  std::mutex mutex_;
  std::vector<std::unique_ptr<DecodedBlock>> spares_;
};

class BlockFeed final : public FrameFeed {
 public:
  BlockFeed(std::vector<std::shared_ptr<const DecodedBlock>> blocks, int channels);
  // The frames where they lie in the block: not copied.
  const float* give(std::int64_t at, std::size_t most, std::size_t& count) override;

 private:
  std::vector<std::shared_ptr<const DecodedBlock>> blocks_;
  std::size_t channels_;
  std::size_t next_ = 0;  // the block that holds the next frame asked for
};

}  // namespace sndconv
