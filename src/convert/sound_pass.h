#pragma once
// One pass over an open sound input, part after part (a part each time its rate or channels
// change), in named steps: a block decoded and handed to the segments whose input it is; a
// segment whose input is whole handed on to the pool, which makes it safe, mixes it down and
// works on it; the results used in the sound's order. A file of plain samples is not even
// decoded here: each segment reads its own frames. Without helper threads (or for a sound of
// one segment) every step is this thread's, a block at a time. The result holds what the
// input turned out to be.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/plain_samples.h"
#include "convert/length_watch.h"
#include "convert/mix_down.h"
#include "convert/segment_plan.h"
#include "convert/segment_work.h"
#include "convert/segment_reading.h"
#include "convert/segments_in_order.h"
#include "convert/sound_conversion.h"

namespace sndconv {

struct OpenInput;
class LevelSpread;
class SampleGuard;

namespace codec {
class SoundReader;
}

// Counts the `count` frames just decoded, tells the progress (a share of the `whole` frames,
// 0: not known), and at the end (0) notes why the input ended.
void count_decoded(std::size_t count, const codec::SoundReader& reader, SoundResult& result,
                   std::int64_t whole, ProgressListener& progress);
// Raises TooLong when the sample bytes made pass what a .snd file holds.
void check_length(std::uint64_t sample_bytes);

class SoundPass {
 public:
  // Handed each segment's result in the sound's order; it may take what it holds.
  using UseSegment = std::function<void(SegmentResult&)>;

  // `counted` holds the input's frames once they are counted, for this pass and the next;
  // the mixed samples' levels are counted into `levels`, if given. Raises TooLong where the
  // header's count is certain to pass the limit.
  SoundPass(SeekableSource& input, OpenInput& opened, const Job& job, const SegmentSpread& spread,
            const SegmentStages& stages, SampleGuard& guard, StopCheck& stop,
            ProgressListener& progress, std::optional<std::int64_t>& counted, UseSegment use,
            LevelSpread* levels = nullptr);
  ~SoundPass();
  SoundPass(const SoundPass&) = delete;
  SoundPass& operator=(const SoundPass&) = delete;

  // Reads the input to its end; the failures are convert_sound's.
  SoundResult run();

 private:
  // A segment whose input is being read: kept for a helper thread, or worked on here as it
  // comes.
  struct OpenSegment {
    SegmentPlan::Segment place;
    std::int64_t index = 0;
    std::vector<std::shared_ptr<const DecodedBlock>> blocks;  // its input, for a helper
    std::unique_ptr<SegmentWork> work;  // or its work here
    SegmentResult made;                 // and what that has made so far
  };
  // What one part of the sound keeps while it is read.
  struct Part;

  void run_part();
  // A part of plain samples in a file read by position: each segment reads its own input on
  // the pool's threads, and this thread only plans them and takes their results in order.
  void read_by_position(const codec::PlainSamples& plain);
  // The part's plain samples where they are to be read by position.
  std::optional<codec::PlainSamples> plain_by_position();
  // Every segment's result used; the part's output counted.
  void end_part();
  // The next block of the part: decoded, counted and handed out. False at the part's end.
  bool read_block();
  // Made safe and mixed down here, to every segment worked on here that needs it.
  void work_on_block_here(std::size_t count, std::int64_t block_end);
  // To every open segment that needs it, opening those it begins.
  void hand_out_block(const std::shared_ptr<const DecodedBlock>& block, std::int64_t block_end);
  void open_next();
  // The oldest open segment, its input whole (`last`: the sound ends in it).
  void end_front(bool last);
  void hand_to_pool(OpenSegment& segment, bool last);
  // A segment's bytes to the output.
  void use_made(SegmentResult& made);
  // What a segment worked on here has made so far, which it then makes anew.
  void use_so_far(SegmentResult& made);
  // What a segment that read its own input counted of it, into the pass's counts.
  void count_own(SegmentResult& done);
  void spare(SegmentResult& done);

  SeekableSource& input_;
  OpenInput& opened_;
  const SegmentSpread& spread_;
  SegmentStages stages_;
  SampleGuard& guard_;
  StopCheck& stop_;
  ProgressListener& progress_;
  UseSegment use_;
  LevelSpread* levels_;
  LengthWatch length_;
  SoundResult result_;
  std::int64_t output_made_ = 0;  // the output samples of the parts before
  // The memory of segments done, for the next ones: a fresh allocation of megabytes would be
  // taken from the system again, page by page.
  std::vector<std::string> spare_bytes_;
  std::unique_ptr<Part> part_;
};

}  // namespace sndconv
