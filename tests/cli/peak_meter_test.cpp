#include "cli/peak_meter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_streams.h"

namespace sndconv::cli {
namespace {

TEST(PeakMeter, StepsFromTheMiddleInDecibels) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ", peak -inf dBFS"},
      {"\x80\x80", ", peak -inf dBFS"},
      {"\x81", ", peak -42.1 dBFS"},
      {"\x7F\x80", ", peak -42.1 dBFS"},  // one step down is as far as one up
      {"\xC0\x40", ", peak -6.0 dBFS"},
      {"\xFF", ", peak -0.1 dBFS"},
      {std::string("\x80\x00", 2), ", peak 0.0 dBFS"},  // 0 is full scale, 128 steps down
  };
  for (const auto& [samples, text] : cases) {
    SamplePeak peak;
    peak.measure(samples);
    EXPECT_EQ(peak.text(), text) << samples.size();
  }
}

TEST(PeakMeter, PassesEveryByteOnAndLeavesTheHeaderOut) {
  test_support::MemorySink sink;
  PeakMeter meter(sink, 4);
  // The header's place (zeros: full scale, were they samples) spans two writes.
  meter.write(std::string(3, '\0'));
  meter.write(std::string("\0\x90\x80", 3));
  meter.write_at(0, "HEAD");
  meter.close();
  EXPECT_EQ(sink.bytes, std::string("HEAD\x90\x80", 6));
  EXPECT_TRUE(sink.closed);
  EXPECT_EQ(meter.peak().steps(), 0x10);
}

}  // namespace
}  // namespace sndconv::cli
