#include "convert/segment_reading.h"

#include <algorithm>
#include <span>
#include <vector>

#include "convert/byte_stream.h"

namespace sndconv {

namespace {

// The bytes read at a time: a few pages, so that the block's floats stay in the cache and
// below the size the allocator takes fresh from the system each time.
constexpr std::size_t kReadBytes = std::size_t{1} << 15;

}  // namespace

SegmentResult read_and_work_on_segment(const SegmentPlan::Segment& place, bool last,
                                       std::int64_t own_from, std::int64_t own_to,
                                       const PlainInput& input, const SegmentStages& stages,
                                       SegmentResult result) {
  const codec::PlainSamples& plain = input.samples;
  const std::size_t frame_bytes = plain.frame_bytes();
  const auto channels = static_cast<std::size_t>(plain.channels);
  const std::size_t most = std::max<std::size_t>(1, kReadBytes / frame_bytes);
  std::vector<char> bytes(most * frame_bytes);
  std::vector<float> frames(most * channels);
  std::vector<float> mono;
  // The frames that are not its own are made safe all the same, and not counted; integers need
  // no guard.
  SampleGuard not_counted;
  const bool floats = plain.encoding == codec::PlainEncoding::Float32 ||
                      plain.encoding == codec::PlainEncoding::Float64;
  SegmentWork work(place, stages);
  const std::int64_t end = last ? plain.frames : std::min(place.end_input, plain.frames);
  for (std::int64_t at = place.first_input; at < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(most), end - at));
    const auto position =
        static_cast<std::uint64_t>(plain.offset + at * static_cast<std::int64_t>(frame_bytes));
    const std::size_t count =
        input.reads.read_at(position, std::span<char>(bytes.data(), wanted * frame_bytes)) /
        frame_bytes;
    if (count == 0) break;
    plain_to_floats(plain.encoding, plain.big_endian,
                    reinterpret_cast<const unsigned char*>(bytes.data()), count * channels,
                    frames.data());
    // Its own frames within the block: [from, to) of it.
    const auto block_end = at + static_cast<std::int64_t>(count);
    const auto from = static_cast<std::size_t>(std::clamp(own_from, at, block_end) - at);
    const auto to = static_cast<std::size_t>(std::clamp(own_to, at, block_end) - at);
    if (floats) {
      not_counted.make_safe(frames.data(), from * channels);
      result.guard.make_safe(frames.data() + from * channels, (to - from) * channels);
      not_counted.make_safe(frames.data() + to * channels, (count - to) * channels);
    }
    input.mix_down.mix(frames.data(), count, mono);
    if (input.counts_levels) result.levels.count(mono.data() + from, to - from);
    result.own_frames += static_cast<std::int64_t>(to - from);
    work.take(mono.data(), count, result);
    at = block_end;
  }
  work.finish(last, result);
  return result;
}

}  // namespace sndconv
