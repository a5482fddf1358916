#include "cli/sound_conversion.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/file_failure.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/quantiser.h"
#include "codec/resampler.h"
#include "codec/sound_reader.h"
#include "convert/snd_format.h"
#include "platform/output_files.h"

namespace sndconv::cli {

namespace {

constexpr std::size_t kBlockFrames = 8192;
// A block's output is held whole before it is written: an input at a few Hz reads fewer
// frames at a time, so that a block never makes more than this.
constexpr double kMostBlockOutput = 65536;
// The length field holds one more than the sample bytes in 32 signed bits.
constexpr std::uint64_t kMostSampleBytes = 2147483646;
constexpr const char* kNotDecodable =
    "not a sound file it can decode; raw 8-bit samples: --copy -r RATE";

std::unique_ptr<codec::SoundReader> open_input(const std::string& path) {
  if (const auto reason = platform::unreadable_reason(path)) throw FileFailure(path, *reason);
  std::string error;
  std::unique_ptr<codec::SoundReader> reader = codec::SoundReader::open(path, error);
  if (!reader) throw FileFailure(path, kNotDecodable);
  return reader;
}

// The mean of each frame's channels.
void mix_down(const std::vector<float>& frames, std::size_t count, int channels,
              std::vector<float>& mono) {
  mono.resize(count);
  if (channels == 1) {
    std::copy_n(frames.begin(), count, mono.begin());
    return;
  }
  for (std::size_t frame = 0; frame < count; ++frame) {
    double sum = 0;
    for (int channel = 0; channel < channels; ++channel) {
      sum += frames[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
    mono[frame] = static_cast<float>(sum / channels);
  }
}

std::size_t frames_per_block(int input_rate, int output_rate) {
  const double ratio = static_cast<double>(output_rate) / input_rate;
  const auto frames = static_cast<std::size_t>(kMostBlockOutput / ratio);
  return std::clamp<std::size_t>(frames, 1, kBlockFrames);
}

}  // namespace

int default_rate_for(int input_rate) {
  // Compared in whole thousands, as the player's own rates are: 11025 Hz is 11000 Hz's.
  const int thousands = input_rate / 1000 * 1000;
  for (const int rate : {5500, 11000, 22000}) {
    if (thousands <= rate) return rate;
  }
  return 22000;
}

ConversionResult convert_sound_file(const ConversionJob& job, Progress& progress) {
  std::unique_ptr<codec::SoundReader> reader = open_input(job.input);
  const codec::SoundInfo info = reader->info();
  ConversionResult result;
  result.rate = job.rate.value_or(default_rate_for(info.rate));
  std::string error;
  std::unique_ptr<codec::Resampler> resampler =
      codec::Resampler::create(info.rate, result.rate, error);
  if (!resampler) throw FileFailure(job.input, error);

  OutputFile output(job.output, job.input, job.replace);
  // The header's length is known only at the end: its place is kept and written last.
  output.write(std::string(SndHeader::kSize, '\0'));

  Quantiser quantiser;
  const std::size_t block_frames = frames_per_block(info.rate, result.rate);
  std::vector<float> frames(block_frames * static_cast<std::size_t>(info.channels));
  std::vector<float> mono;
  std::vector<float> resampled;
  std::string bytes;
  std::int64_t frames_read = 0;
  for (;;) {
    check_stop_signal();
    const std::size_t count = reader->read(frames.data(), block_frames);
    if (!reader->error().empty()) throw FileFailure(job.input, reader->error());
    resampled.clear();
    if (count == 0) {
      resampler->finish(resampled);
    } else {
      mix_down(frames, count, info.channels, mono);
      resampler->process(mono.data(), count, resampled);
    }
    bytes.clear();
    quantiser.quantise(resampled.data(), resampled.size(), bytes);
    output.write(bytes);
    result.sample_bytes += bytes.size();
    if (result.sample_bytes > kMostSampleBytes) {
      throw FileFailure(job.input, "too long for a .snd file (at most 2,147,483,646 samples)");
    }
    if (count == 0) break;
    frames_read += static_cast<std::int64_t>(count);
    if (info.frames > 0) progress.update(static_cast<double>(frames_read) / info.frames);
  }
  output.write_at(0, snd_header_bytes(job.header_name, result.rate,
                                      static_cast<double>(result.sample_bytes)));
  output.commit();
  result.clipped = quantiser.clipped();
  return result;
}

}  // namespace sndconv::cli
