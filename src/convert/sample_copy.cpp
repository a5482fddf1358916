/*
 * Moves bytes unchanged from a source to a sink, either in small blocks by a float count, closing
 * both ends, or in large blocks by an integer count, leaving both open and returning the bytes
 * moved.
 */
#include "convert/sample_copy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string_view>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"
#include "failure/stop_check.h"

namespace sndconv {

void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop) {
  // A count of 2500 gives 2 blocks and a remainder of 452, so `whole` is 2500.
  const auto block_count =
      static_cast<float>(integer_part(static_cast<double>(count) / kSampleBlockSize));
  const auto remainder = static_cast<float>(static_cast<double>(count) -
                                            static_cast<double>(block_count) * kSampleBlockSize);
  // The bytes the blocks below ask for in all (none of them with a count below 1024).
  const std::uint64_t whole =
      (block_count >= 1 ? static_cast<std::uint64_t>(block_count) * kSampleBlockSize : 0) +
      static_cast<std::uint64_t>(std::nearbyint(static_cast<double>(remainder)));
  // A false return must leave the input where it was: the loop below copies the full count from
  // there.
  if (output.append_from(input, whole, stop)) {
    input.close();
    output.close();
    stop.end_if_stopped();
    return;
  }
  std::array<char, kSampleBlockSize> buffer;
  const auto copy = [&](std::size_t bytes) {
    const std::size_t got = input.read(std::span(buffer).first(bytes));
    // Writes only the bytes just read, so a short read does not repeat the previous block's tail.
    output.write(std::string_view(buffer.data(), got));
  };
  for (float block = 1; block <= block_count; block = static_cast<float>(block + 1.0)) {
    stop.end_if_stopped();
    copy(buffer.size());
  }
  if (remainder != 0) {
    copy(static_cast<std::size_t>(std::nearbyint(static_cast<double>(remainder))));
  }
  input.close();
  output.close();
  stop.end_if_stopped();
}

std::uint64_t copy_in_large_blocks(ByteSource& input, ByteSink& output, std::uint64_t count,
                                   StopCheck& stop) {
  // Left uninitialised, as only bytes a read has filled are written out.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kLargeCopyBlock);
  std::uint64_t copied = 0;
  while (copied < count) {
    stop.end_if_stopped();
    // The minimum is taken in 64 bits, before the narrowing to size_t.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kLargeCopyBlock));
    const std::size_t got = input.read(std::span(buffer.get(), wanted));
    output.write(std::string_view(buffer.get(), got));
    copied += got;
    // A short read counts as the input's end; its bytes are already written and counted.
    if (got < wanted) break;
  }
  return copied;
}

}  // namespace sndconv
