#include "convert/sound_conversion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "codec/sound_reader.h"
#include "convert/byte_stream.h"
#include "convert/decode_failure.h"
#include "convert/length_claim.h"
#include "convert/open_input.h"
#include "convert/player_rates.h"
#include "convert/progress_listener.h"
#include "convert/quantiser.h"
#include "convert/sample_guard.h"
#include "convert/sample_levels.h"
#include "convert/snd_header.h"
#include "convert/sound_pass.h"
#include "convert/source_file.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

namespace {

// The bytes an 8-bit copy moves at a time.
constexpr std::size_t kBlockFrames = 8192;

// An input of which not one sample decoded is no sound, unless it says it holds none.
void check_something_decoded(const codec::SoundInfo& info, const SoundResult& result) {
  if (result.input_frames > 0 || (info.frames_known && info.frames == 0 &&
                                  info.declared_frames == 0 && result.decode_error.empty())) {
    return;
  }
  throw DecodeFailure(DecodeFault::NothingDecoded, result.decode_error.empty()
                                                       ? "the decoder gave no samples"
                                                       : result.decode_error);
}

// The share of the job one pass over the input is.
class PassProgress final : public ProgressListener {
 public:
  PassProgress(ProgressListener* whole, double start, double share)
      : whole_(whole), start_(start), share_(share) {}
  void update(double fraction) override {
    if (whole_ != nullptr) whole_->update(start_ + share_ * fraction);
  }

 private:
  ProgressListener* whole_;
  double start_;
  double share_;
};

// The largest magnitude of the input's samples as the conversion makes them, and how the
// input's own spread.
struct MeasuredPeak {
  double peak = 0;
  LevelSpread levels;
};
MeasuredPeak measure_peak(SeekableSource& input, OpenInput& opened, const Job& job,
                          const SegmentSpread& spread, StopCheck& stop, ProgressListener& progress,
                          std::optional<std::int64_t>& counted) {
  SampleGuard guard;
  MeasuredPeak measured;
  SoundPass(
      input, opened, job, spread, SegmentStages{0, 0, 1.0, true, true}, guard, stop, progress,
      counted, [&](SegmentResult& done) { measured.peak = std::max(measured.peak, done.peak); },
      &measured.levels)
      .run();
  return measured;
}

// The peak --norm brings a file to: the level asked, but never above the highest the dither
// leaves room for (a hair below it, for the rounding of the gain).
double norm_target(double peak_db) {
  constexpr double kBelowTheHighest = 1 - 0x1.0p-20;
  return std::min(std::pow(10.0, peak_db / 20.0), Quantiser::kHighestUnclipped * kBelowTheHighest);
}

const double kMostNormGain = std::pow(10.0, kMostGainDb / 20.0);

// An 8-bit mono input already at the output's rate: its samples are the output's bytes as
// they are (a signed one's with the top bit flipped). Nothing is gained by resampling or
// dithering them, and the dither would add half a step of noise.
bool is_copy(const codec::SoundInfo& info, const Job& job, const SoundSettings& settings) {
  const bool eight_bit = info.format == codec::SampleFormat::UnsignedEightBit ||
                         info.format == codec::SampleFormat::SignedEightBit;
  return eight_bit && info.channels == 1 &&
         job.rate.value_or(default_rate_for(info.rate)) == info.rate && !settings.peak_db &&
         !settings.gain_db;
}

SoundResult copy_samples(codec::SoundReader& reader, SourceFile& file, ByteSink& output, bool peaks,
                         StopCheck& stop, ProgressListener& progress) {
  const codec::SoundInfo& info = reader.info();
  SoundResult result;
  result.input_rate = info.rate;
  result.rate = info.rate;
  result.length_hint = claimed_frames(info);
  result.expected_frames = info.frames_known ? result.length_hint : 0;
  result.copied = true;
  result.data_size_zero = info.data_size_zero;
  result.decoder = reader.decoder_name();
  const unsigned char flip = info.format == codec::SampleFormat::SignedEightBit ? 0x80 : 0;
  int steps = 0;
  std::string bytes(kBlockFrames, '\0');
  for (;;) {
    stop.end_if_stopped();
    bytes.resize(kBlockFrames);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t count = reader.read_raw(data, bytes.size());
    file.rethrow_failure();
    for (std::size_t i = 0; i < count; ++i) data[i] ^= flip;
    if (peaks) steps = std::max(steps, steps_from_midpoint(data, count));
    bytes.resize(count);
    output.write(bytes);
    result.sample_bytes += count;
    check_length(result.sample_bytes);
    count_decoded(count, reader, result, result.length_hint, progress);
    if (count == 0) break;
  }
  if (peaks) result.peak = steps / 128.0;
  return result;
}

// The output, the header's place kept before the first samples (its length is known only at
// the end, and written last): an input that turns out to give none leaves nothing written.
class SamplesAfterHeader final : public RewritableSink {
 public:
  explicit SamplesAfterHeader(RewritableSink& output) : output_(output) {}
  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    begin();
    output_.write(bytes);
  }
  void write_at(std::uint64_t offset, std::string_view bytes) override {
    begin();
    output_.write_at(offset, bytes);
  }
  void close() override {
    begin();
    output_.close();
  }

 private:
  void begin() {
    if (!begun_) output_.write(std::string(SndHeader::kSize, '\0'));
    begun_ = true;
  }

  RewritableSink& output_;
  bool begun_ = false;
};

void finish_output(RewritableSink& output, const Job& job, const SoundResult& result, StopCheck& stop) {
  output.write_at(
      0, snd_header_bytes(job.header_name, result.rate, static_cast<double>(result.sample_bytes)));
  output.close();
  stop.end_if_stopped();
}

}  // namespace

SoundResult convert_sound(SeekableSource& input, RewritableSink& output, const Job& job, StopCheck& stop,
                          ProgressListener* progress) {
  return convert_sound(input, output, job, SoundSettings{}, stop, progress);
}

SoundResult convert_sound(SeekableSource& input, RewritableSink& given_output, const Job& job,
                          const SoundSettings& settings, StopCheck& stop,
                          ProgressListener* progress, const SegmentSpread& spread) {
  SamplesAfterHeader output(given_output);
  // --norm reads the input twice: a pipe is first read whole into its scratch file, so that
  // the decoder is never handed the pipe itself, which it could read only once.
  const bool measures = settings.peak_db.has_value();
  if (measures) {
    input.keep_all(true);
    input.length();
  }
  auto opened = std::make_unique<OpenInput>(input);
  if (is_copy(opened->reader->info(), job, settings)) {
    // Its output is no longer than its input: only a count that is certain is refused before
    // the copy, any other once the bytes copied pass the limit.
    const codec::SoundInfo& info = opened->reader->info();
    if (info.frames_certain && makes_too_long(claimed_frames(info), info.rate, info.rate)) {
      raise_failure(FailureKind::TooLong);
    }
    PassProgress whole(progress, 0, 1);
    const SoundResult result =
        copy_samples(*opened->reader, opened->file, output, settings.reports_peak, stop, whole);
    check_something_decoded(opened->reader->info(), result);
    finish_output(output, job, result, stop);
    return result;
  }
  double gain = settings.gain_db ? std::pow(10.0, *settings.gain_db / 20.0) : 1.0;
  bool gain_limited = false;
  std::optional<LonePeak> lone_peak;
  std::optional<std::int64_t> counted;  // the input's frames, once counted
  if (measures) {
    PassProgress first(progress, 0, 0.5);
    const MeasuredPeak measured = measure_peak(input, *opened, job, spread, stop, first, counted);
    const double peak = measured.peak;
    lone_peak = measured.levels.lone_peak();
    // Silence stays as it is: no gain makes a level of it.
    if (peak > 0) {
      gain = norm_target(*settings.peak_db) / peak;
      gain_limited = gain > kMostNormGain;
      if (gain_limited) gain = kMostNormGain;
    }
    opened.reset();
    opened = std::make_unique<OpenInput>(input);
  }
  PassProgress second(progress, measures ? 0.5 : 0, measures ? 0.5 : 1);

  SampleGuard guard;
  std::uint64_t clipped = 0;
  double peak = 0;
  SoundResult result =
      SoundPass(input, *opened, job, spread, SegmentStages{0, 0, gain, false, settings.reports_peak},
                guard, stop, second, counted, [&](SegmentResult& done) {
                  output.write(done.bytes);
                  clipped += done.clipped;
                  peak = std::max(peak, done.peak);
                })
          .run();
  if (settings.reports_peak) result.peak = peak;
  result.lone_peak = lone_peak;
  check_something_decoded(opened->reader->info(), result);
  result.clipped = clipped;
  result.not_numbers = guard.not_numbers();
  result.infinite = guard.infinite();
  result.samples_guarded = guard.looked_at();
  result.gain_db = 20 * std::log10(gain);
  result.gain_limited = gain_limited;
  finish_output(output, job, result, stop);
  return result;
}

}  // namespace sndconv
