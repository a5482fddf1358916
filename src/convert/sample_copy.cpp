#include "convert/sample_copy.h"

#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"
#include "failure/stop_check.h"

namespace sndconv {

void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop) {
  const auto block_count =
      static_cast<float>(integer_part(static_cast<double>(count) / kSampleBlockSize));
  const auto remainder = static_cast<float>(static_cast<double>(count) -
                                            static_cast<double>(block_count) * kSampleBlockSize);
  std::array<char, kSampleBlockSize> buffer;
  const auto copy = [&](std::size_t bytes) {
    const std::size_t got = input.read(std::span(buffer).first(bytes));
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

}  // namespace sndconv
