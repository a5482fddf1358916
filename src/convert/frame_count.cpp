#include "convert/frame_count.h"

#include <algorithm>
#include <vector>

#include "convert/byte_stream.h"
#include "convert/length_claim.h"
#include "convert/open_input.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

std::int64_t count_frames(SeekableSource& input, int output_rate, StopCheck& stop) {
  const std::uint64_t position = input.position();
  std::int64_t frames = 0;
  {
    OpenInput opened(input);
    const codec::SoundInfo& info = opened.reader->info();
    // A quarter of a megabyte a block, however many channels the header claims.
    const std::size_t block_frames = std::max<std::size_t>(1, 65536 / info.channels);
    std::vector<float> block(block_frames * static_cast<std::size_t>(info.channels));
    for (;;) {
      stop.end_if_stopped();
      const std::size_t count = opened.reader->read(block.data(), block_frames);
      opened.file.rethrow_failure();
      if (count == 0) break;
      frames += static_cast<std::int64_t>(count);
      if (makes_too_long(frames, info.rate, output_rate)) raise_failure(FailureKind::TooLong);
    }
  }
  input.seek(position);
  return frames;
}

}  // namespace sndconv
