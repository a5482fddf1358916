#include "convert/length_watch.h"

#include "codec/sound_reader.h"
#include "convert/byte_stream.h"
#include "convert/frame_count.h"
#include "convert/length_claim.h"
#include "failure/failure.h"

namespace sndconv {

namespace {

// Output samples between two judgements of the input's density: more than a decoder's
// buffers make of ordinary sound, far less than the limit (about the most written before a
// count).
constexpr double kJudgedEvery = 2.0 * 1024 * 1024;

}  // namespace

LengthWatch::LengthWatch(SeekableSource& input, const codec::SoundInfo& info, int output_rate,
                         std::optional<std::int64_t>& counted, StopCheck& stop)
    : input_(input),
      stop_(stop),
      input_rate_(info.rate),
      output_rate_(output_rate),
      claimed_(claimed_frames(info)),
      certain_(info.frames_certain && input.known_length() &&
               static_cast<std::uint64_t>(claimed_) <= *input.known_length()),
      counted_(counted),
      next_judged_(kJudgedEvery) {
  if (!makes_too_long(claimed_, input_rate_, output_rate_)) return;
  if (certain_) raise_failure(FailureKind::TooLong);
  if (!counted_) count();
}

void LengthWatch::decoded(double output) {
  if (counted_ || certain_ || output < next_judged_) return;
  next_judged_ = output + kJudgedEvery;
  // The output since the last judgement to the bytes read since: a decoder that read the
  // file whole at its start (a demuxer's probe) reads nothing more however much it decodes.
  const std::uint64_t position = input_.position();
  const std::uint64_t bytes = position > judged_bytes_ ? position - judged_bytes_ : 0;
  const double made = output - judged_output_;
  judged_bytes_ = position;
  judged_output_ = output;
  if (denser_than_sound(made, bytes)) count();
}

void LengthWatch::count() { counted_ = count_frames(input_, output_rate_, stop_); }

}  // namespace sndconv
