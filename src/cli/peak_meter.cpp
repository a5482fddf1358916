/*
 * Hands bytes on to the output first, then measures those beyond the header's place, keeping only
 * the farthest step from the middle.
 */
#include "cli/peak_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sndconv::cli {

namespace {
constexpr int kMiddle = 128;
}

void SamplePeak::measure(std::string_view samples) {
  for (const char byte : samples) {
    // Through unsigned char, since a signed char would make byte 255 into -1 and give 129 steps,
    // not 127.
    steps_ = std::max(steps_, std::abs(static_cast<unsigned char>(byte) - kMiddle));
  }
}

std::string SamplePeak::text() const {
  if (steps_ == 0) return ", peak -inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, ", peak %.1f dBFS",
                20 * std::log10(static_cast<double>(steps_) / kMiddle));
  return text;
}

void PeakMeter::write(std::string_view bytes) {
  output_.write(bytes);
  const auto header = static_cast<std::size_t>(std::min<std::uint64_t>(header_left_, bytes.size()));
  header_left_ -= header;
  peak_.measure(bytes.substr(header));
}

}  // namespace sndconv::cli
