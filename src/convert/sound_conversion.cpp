#include "convert/sound_conversion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "codec/resampler.h"
#include "codec/sound_reader.h"
#include "convert/byte_stream.h"
#include "convert/codec_files.h"
#include "convert/player_rates.h"
#include "convert/progress_listener.h"
#include "convert/quantiser.h"
#include "convert/snd_format.h"
#include "ending/error_code.h"
#include "ending/stop_check.h"
#include "platform/pipe_wait.h"

namespace sndconv {

namespace {

constexpr std::size_t kBlockFrames = 8192;
// A block's output is held whole before it is written: an input at a few Hz reads fewer
// frames at a time, so that a block never makes more than this.
constexpr double kMostBlockOutput = 65536;

// The mean of each frame's channels, in float (its error is far below an 8-bit step), in
// loops the compiler vectorises.
void mix_down(const std::vector<float>& frames, std::size_t count, int channels,
              std::vector<float>& mono) {
  mono.resize(count);
  const float* in = frames.data();
  float* out = mono.data();
  if (channels == 1) {
    std::copy_n(in, count, out);
    return;
  }
  if (channels == 2) {
    for (std::size_t frame = 0; frame < count; ++frame) {
      out[frame] = (in[2 * frame] + in[2 * frame + 1]) * 0.5F;
    }
    return;
  }
  const auto step = static_cast<std::size_t>(channels);
  const float share = 1.0F / static_cast<float>(channels);
  for (std::size_t frame = 0; frame < count; ++frame) {
    float sum = 0;
    for (std::size_t channel = 0; channel < step; ++channel) sum += in[frame * step + channel];
    out[frame] = sum * share;
  }
}

std::size_t frames_per_block(int input_rate, int output_rate) {
  const double ratio = static_cast<double>(output_rate) / input_rate;
  const auto frames = static_cast<std::size_t>(kMostBlockOutput / ratio);
  return std::clamp<std::size_t>(frames, 1, kBlockFrames);
}

std::unique_ptr<codec::SoundReader> open_reader(SourceFile& file, StopCheck& stop) {
  // A pipe's first bytes are waited for here, where a stop ends the wait, and not inside the
  // decoder's open, which the opens of other files done at the same time wait for.
  constexpr int kPipeWaitMs = 100;
  if (const int pipe = file.pipe_descriptor(); pipe >= 0) {
    while (!platform::wait_until_readable(pipe, kPipeWaitMs)) stop.end_if_stopped();
  }
  std::string error;
  std::unique_ptr<codec::SoundReader> reader = codec::SoundReader::open(file, error);
  file.rethrow_failure();
  if (!reader) raise_failure_with(ErrorCode::BadFileMode, error);
  return reader;
}

// The output's length for a whole input, as the resampler makes it.
double expected_output(std::int64_t frames, int input_rate, int output_rate) {
  return std::round(static_cast<double>(frames) * output_rate / input_rate);
}

}  // namespace

SoundResult convert_sound(SeekableSource& input, ByteSink& output, const Job& job,
                          StopCheck& stop, ProgressListener* progress) {
  SourceFile file(input);
  std::unique_ptr<codec::SoundReader> reader = open_reader(file, stop);
  const codec::SoundInfo info = reader->info();
  SoundResult result;
  result.input_rate = info.rate;
  result.expected_frames = std::max<std::int64_t>(info.frames, 0);
  result.rate = job.rate.value_or(default_rate_for(info.rate));
  // A pipe's frame count is a guess of the decoder's until its end.
  if (input.known_length() &&
      expected_output(result.expected_frames, info.rate, result.rate) >
          static_cast<double>(kMostSampleBytes)) {
    raise_failure(ErrorCode::Overflow);
  }
  std::string error;
  std::unique_ptr<codec::Resampler> resampler =
      codec::Resampler::create(info.rate, result.rate, error);
  if (!resampler) raise_failure_with(ErrorCode::IllegalFunctionCall, error);

  // The header's length is known only at the end: its place is kept and written last.
  output.write(std::string(SndHeader::kSize, '\0'));

  Quantiser quantiser;
  const std::size_t block_frames = frames_per_block(info.rate, result.rate);
  std::vector<float> frames(block_frames * static_cast<std::size_t>(info.channels));
  std::vector<float> mono;
  std::vector<float> resampled;
  std::string bytes;
  for (;;) {
    stop.end_if_stopped();
    const std::size_t count = reader->read(frames.data(), block_frames);
    file.rethrow_failure();
    if (count == 0 && !reader->error().empty()) result.decode_error = reader->error();
    resampled.clear();
    if (count == 0) {
      if (!resampler->finish(resampled, error)) raise_failure_with(ErrorCode::DeviceIoError, error);
    } else {
      mix_down(frames, count, info.channels, mono);
      if (!resampler->process(mono.data(), count, resampled, error)) {
        raise_failure_with(ErrorCode::DeviceIoError, error);
      }
    }
    bytes.clear();
    quantiser.quantise(resampled.data(), resampled.size(), bytes);
    output.write(bytes);
    result.sample_bytes += bytes.size();
    if (result.sample_bytes > kMostSampleBytes) raise_failure(ErrorCode::Overflow);
    if (count == 0) break;
    result.input_frames += static_cast<std::int64_t>(count);
    if (progress != nullptr && result.expected_frames > 0) {
      progress->update(static_cast<double>(result.input_frames) /
                       static_cast<double>(result.expected_frames));
    }
  }
  output.write_at(0, snd_header_bytes(job.header_name, result.rate,
                                      static_cast<double>(result.sample_bytes)));
  output.close();
  stop.end_if_stopped();
  result.clipped = quantiser.clipped();
  return result;
}

}  // namespace sndconv
