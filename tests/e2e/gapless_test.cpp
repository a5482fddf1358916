// Lengths exact to the sample where a file says them: a WAV of N samples encoded as users'
// encoders make it (M4A with an edit list or an iTunSMPB tag, MP3, Opus and Vorbis in Ogg and
// WebM, FLAC, ALAC) converts to the output samples its N makes, or where the file records
// another length (FFmpeg's edit list) to that, or where it records none (Vorbis in WebM
// without DiscardPadding, an M4A with neither) as FFmpeg's own decode; every output that
// says where its sound begins lines up with the WAV's at lag 0.

#include <sys/wait.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "support/sound_files.h"
#include "support/encoded_fixture.h"
#include "support/mp4_tags.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

using test_support::Encoding;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_encoded;

constexpr int kFrames = 44100 * 3 + 17;
constexpr int kOutputRate = 22000;

// A sweep from 200 to 2000 Hz: no two lags of it look alike.
std::vector<float> sweep(int rate, int frames) {
  std::vector<float> samples;
  const double seconds = static_cast<double>(frames) / rate;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double phase = 2 * M_PI * (200 * t + (2000 - 200) * t * t / (2 * seconds));
    samples.push_back(static_cast<float>(0.5 * std::sin(phase)));
  }
  return samples;
}

// The output samples of `file` converted at 22000 Hz, as levels.
std::vector<double> converted(const std::filesystem::path& dir, const std::string& file) {
  const std::string line = "cd '" + dir.string() + "' && '" + SNDCONV_BINARY +
                           "' -q -f -r 22000 -o out.snd " + file + " 2>err.txt </dev/null";
  const int raw = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << file << ": " << read_file(dir / "err.txt");
  const std::string snd = read_file(dir / "out.snd");
  std::vector<double> levels;
  for (std::size_t i = 44; i < snd.size(); ++i) {
    levels.push_back((static_cast<unsigned char>(snd[i]) - 128.0) / 128.0);
  }
  return levels;
}

// The samples at its own rate an MP4 track's edit list gives it.
std::int64_t recorded_frames(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  avformat_find_stream_info(format, nullptr);
  const AVStream* stream = format->streams[0];
  const std::int64_t frames =
      av_rescale_q(stream->duration, stream->time_base, AVRational{1, stream->codecpar->sample_rate});
  avformat_close_input(&format);
  return frames;
}

// The lag, within ±`reach` output samples, at which `b` lines up best with `a`.
int best_lag(const std::vector<double>& a, const std::vector<double>& b, int reach) {
  int best = 0;
  double best_sum = -1e300;
  for (int lag = -reach; lag <= reach; ++lag) {
    double sum = 0;
    for (std::size_t i = 1000; i + 1000 < a.size(); ++i) {
      const auto j = static_cast<std::ptrdiff_t>(i) + lag;
      if (j >= 0 && static_cast<std::size_t>(j) < b.size()) sum += a[i] * b[static_cast<std::size_t>(j)];
    }
    if (sum > best_sum) {
      best_sum = sum;
      best = lag;
    }
  }
  return best;
}

TEST(Gapless, EveryEncodingConvertsToTheLengthItsFileSaysAndLinesUpAtLagZero) {
  TempDirectory dir;
  test_support::write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                     sweep(44100, kFrames));
  const std::vector<double> reference = converted(dir.path(), "in.wav");
  const auto exact = static_cast<std::size_t>(std::lround(kFrames * double{kOutputRate} / 44100));
  ASSERT_EQ(reference.size(), exact);
  enum class Length { Exact, Recorded, AsDecoded };
  struct Case {
    const char* file;
    Encoding encoding;
    Length length;
    // Made otherwise: an earlier row's file remuxed to this one's container, or an M4A
    // without an edit list given an iTunSMPB tag.
    const char* remuxed_from = nullptr;
    bool itunes_tag = false;
    int lag = 0;  // where the sound begins in the output, where the file does not say it
  };
  const Case cases[] = {
      {"aac.m4a", {"ipod", "aac", 44100, 1, false, false, true}, Length::Recorded},
      {"tagged.m4a", {"ipod", "aac", 44100, 1, false, false, true, true}, Length::Exact,
       nullptr, true},
      // Without an edit list or a tag the track's samples are the sound, FFmpeg's AAC
      // encoder's priming of 1024 samples before it.
      {"untagged.m4a", {"ipod", "aac", 44100, 1, false, false, true, true}, Length::Recorded,
       nullptr, false, 511},
      {"lame.mp3", {"mp3", "libmp3lame", 44100, 1, false, false, true}, Length::Exact},
      {"opus.ogg", {"ogg", "libopus", 48000, 1, false, false, true}, Length::Exact},
      {"opus.webm", {"webm", "libopus", 48000, 1, false, false, true}, Length::Exact},
      {"vorbis.ogg", {"ogg", "libvorbis", 44100, 1, false, false, true}, Length::Exact},
      {"vorbis.webm", {"webm", "libvorbis", 44100, 1, false, false, true}, Length::AsDecoded},
      // The Ogg file's end as WebM's DiscardPadding.
      {"discarding.webm", {"webm", nullptr, 44100, 1}, Length::Exact, "vorbis.ogg"},
      {"sound.flac", {"flac", "flac", 44100, 1, false, false, true}, Length::Exact},
      {"alac.m4a", {"ipod", "alac", 44100, 1, false, false, true}, Length::Exact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int rate = c.encoding.rate;
    const auto frames = static_cast<int>(std::lround(kFrames * static_cast<double>(rate) / 44100));
    const std::string path = (dir / c.file).string();
    if (c.remuxed_from != nullptr) {
      test_support::remux((dir / c.remuxed_from).string(), path, c.encoding.muxer);
    } else {
      write_encoded(path, c.encoding, sweep(rate, frames));
    }
    if (c.itunes_tag) {
      const int priming = 1024;
      const int padding = (frames + priming + 1023) / 1024 * 1024 - priming - frames;
      test_support::add_itunes_tag(path, "iTunSMPB",
                                   test_support::itunes_smpb(priming, padding, frames));
    }
    const std::vector<double> output = converted(dir.path(), c.file);
    switch (c.length) {
      case Length::Exact:
        // The samples its own source had, at the output's rate (an Opus source at 48000 Hz
        // holds a hair more or less than the WAV's).
        EXPECT_EQ(output.size(), static_cast<std::size_t>(std::lround(
                                     static_cast<double>(frames) * kOutputRate / rate)));
        EXPECT_NEAR(static_cast<double>(output.size()), static_cast<double>(exact), 1);
        break;
      case Length::Recorded:
        // FFmpeg's own muxer records a few samples fewer than it was given.
        EXPECT_EQ(output.size(), static_cast<std::size_t>(std::lround(
                                     static_cast<double>(recorded_frames(path)) * kOutputRate / rate)));
        EXPECT_NEAR(static_cast<double>(output.size()), static_cast<double>(exact) + c.lag, 20);
        break;
      case Length::AsDecoded:
        // No length recorded: as FFmpeg's own decode gives it, the last block whole.
        EXPECT_EQ(output.size(),
                  static_cast<std::size_t>(std::lround(
                      static_cast<double>(test_support::ffmpeg_decoded_frames(path)) * kOutputRate / rate)));
        EXPECT_GT(output.size(), exact);
        break;
    }
    EXPECT_EQ(best_lag(reference, output, std::abs(c.lag) + 40), c.lag);
  }
}

}  // namespace
}  // namespace sndconv::e2e
