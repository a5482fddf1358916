/*
 * Measures 8-bit samples as they pass to the output and words the peak in decibels. PeakMeter
 * forwards each block first, then hands SamplePeak what lies past the header.
 */
#include "cli/peak_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "convert/sample_copy.h"
#include "convert/sample_levels.h"

namespace sndconv::cli {

std::string peak_text(double peak) {
  // Written this way round to catch NaN as well as zero.
  if (!(peak > 0)) return ", peak -inf dBFS";
  // Rounded first, so that a hair under full scale is 0.0, not -0.0.
  const double tenths = std::round(200 * std::log10(peak));
  char text[32];
  std::snprintf(text, sizeof text, tenths > 0 ? ", peak %+.1f dBFS" : ", peak %.1f dBFS",
                tenths == 0 ? 0.0 : tenths / 10);
  return text;
}

void SamplePeak::measure(std::string_view samples) {
  steps_ = std::max(steps_, steps_from_midpoint(
                                reinterpret_cast<const unsigned char*>(samples.data()),
                                samples.size()));
}

void PeakMeter::write(std::string_view bytes) {
  output_.write(bytes);
  // A header may span blocks: with 24 header bytes and blocks of 10 and 20, the second skips 14
  // and measures 6.
  const auto header = static_cast<std::size_t>(std::min<std::uint64_t>(header_left_, bytes.size()));
  header_left_ -= header;
  peak_.measure(bytes.substr(header));
}

std::optional<std::uint64_t> PeakMeter::append_from(ByteSource& input, std::uint64_t count,
                                                    StopCheck& stop) {
  // Copies into this meter, not output_, whose own append_from would pass the samples unmeasured.
  return copy_in_large_blocks(input, *this, count, stop);
}

}  // namespace sndconv::cli
