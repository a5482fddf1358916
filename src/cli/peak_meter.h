#pragma once
// The peak of a file for -v's line: of the level a conversion made, or of the 8-bit unsigned
// samples a copy or an export passes on, the samples' farthest step from the middle (128),
// measured as they pass. Only -v asks for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/byte_stream.h"

namespace sndconv::cli {

// ", peak -20.0 dBFS" for a magnitude of 0.1 (1 is full scale, 0 dBFS), to 0.1 dB; beyond
// full scale "+0.5 dBFS"; silence is "-inf dBFS".
std::string peak_text(double peak);

class SamplePeak {
 public:
  void measure(std::string_view samples);
  // The farthest step from 128 so far, 0 to 128.
  int steps() const { return steps_; }
  // ", peak -0.1 dBFS" for 127 steps (128 is full scale, 0 dBFS).
  std::string text() const { return peak_text(steps_ / 128.0); }

 private:
  int steps_ = 0;
};

// A sink that passes every byte on to the output and measures the samples on the way, the
// header's bytes left out.
class PeakMeter final : public RewritableSink {
 public:
  // The first `header_bytes` appended are the header's place, not samples.
  PeakMeter(RewritableSink& output, std::uint64_t header_bytes)
      : output_(output), header_left_(header_bytes) {}

  void write(std::string_view bytes) override;
  // Through a large buffer, each block measured on its way.
  std::optional<std::uint64_t> append_from(ByteSource& input, std::uint64_t count,
                                           StopCheck& stop) override;
  void write_at(std::uint64_t offset, std::string_view bytes) override {
    output_.write_at(offset, bytes);
  }
  void close() override { output_.close(); }

  const SamplePeak& peak() const { return peak_; }

 private:
  RewritableSink& output_;
  std::uint64_t header_left_;
  SamplePeak peak_;
};

}  // namespace sndconv::cli
