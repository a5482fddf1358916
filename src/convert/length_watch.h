#pragma once
// The length a conversion goes by while it decodes: the header's claim, believed only where
// the bytes bear it out, until the input's frames are counted. A claim certain to pass the
// .snd limit is refused at once; an uncertain one that passes it has the input's frames
// counted before any output is made, and an input whose output comes out denser than sound
// (judged each time the output grows by two megabytes) before any more is made. A count
// that passes the limit is refused as soon as it does.

#include <cstdint>
#include <optional>

namespace sndconv::codec {
struct SoundInfo;
}

namespace sndconv {

class SeekableSource;
class StopCheck;

class LengthWatch {
 public:
  // `counted` holds the frames an earlier pass over the same input counted, and is given
  // any this one counts. Raises TooLong when a certain count passes the limit.
  LengthWatch(SeekableSource& input, const codec::SoundInfo& info, int output_rate,
              std::optional<std::int64_t>& counted, StopCheck& stop);
  // After each block: the output the frames decoded so far make.
  void decoded(double output);
  // The input's frames, once counted.
  std::optional<std::int64_t> counted() const { return counted_; }

 private:
  void count();

  SeekableSource& input_;
  StopCheck& stop_;
  int input_rate_;
  int output_rate_;
  std::int64_t claimed_;
  bool certain_;
  std::optional<std::int64_t>& counted_;
  double next_judged_;        // the output at which the density is judged next
  double judged_output_ = 0;  // the output and the bytes read at the last judgement
  std::uint64_t judged_bytes_ = 0;
};

}  // namespace sndconv
