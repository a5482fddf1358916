#include "convert/frame_count.h"

#include <algorithm>
#include <vector>

#include "convert/byte_stream.h"
#include "convert/length_claim.h"
#include "convert/open_input.h"
#include "convert/sound_conversion.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

std::int64_t count_frames(SeekableSource& input, int output_rate, StopCheck& stop) {
  const std::uint64_t position = input.position();
  std::int64_t frames = 0;
  {
    OpenInput opened(input);
    codec::SoundReader& reader = *opened.reader;
    double output = 0;  // made by the parts before the one at hand, each from its own rate
    for (;;) {
      const codec::SoundInfo& info = reader.info();
      // A quarter of a megabyte a block, however many channels the header claims.
      const std::size_t block_frames = std::max<std::size_t>(1, 65536 / info.channels);
      std::vector<float> block(block_frames * static_cast<std::size_t>(info.channels));
      std::int64_t part = 0;
      for (;;) {
        stop.end_if_stopped();
        const std::size_t count = reader.read(block.data(), block_frames);
        opened.file.rethrow_failure();
        if (count == 0) break;
        part += static_cast<std::int64_t>(count);
        if (output + output_of(part, info.rate, output_rate) >
            static_cast<double>(kMostSampleBytes)) {
          raise_failure(FailureKind::TooLong);
        }
      }
      frames += part;
      output += output_of(part, info.rate, output_rate);
      if (!reader.error().empty() || !reader.next_part()) break;
    }
  }
  input.seek(position);
  return frames;
}

}  // namespace sndconv
