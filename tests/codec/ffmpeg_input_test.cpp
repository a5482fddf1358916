// The limits FFmpeg reads a file within, each tried on its own, since together they hide one
// another's absence: the opener of other files refuses them with no whitelist to help it; the
// whitelists refuse them with FFmpeg's own opener; a format is looked for in the first
// mebibyte only; and no one allocation beyond the cap is granted.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "codec/ffmpeg_input.h"
#include "support/encoded_fixture.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::codec {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// A file's bytes held in memory, as the decoders are given them.
class BytesFile final : public VirtualFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t length() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override {
    const std::int64_t base = origin == SeekOrigin::Start     ? 0
                              : origin == SeekOrigin::Current ? at_
                                                              : length();
    if (base + offset < 0) return -1;
    return at_ = base + offset;
  }
  std::int64_t tell() override { return at_; }
  std::int64_t read(void* buffer, std::int64_t count) override {
    const std::int64_t got = std::max<std::int64_t>(0, std::min(count, length() - at_));
    if (got > 0) std::memcpy(buffer, bytes_.data() + at_, static_cast<std::size_t>(got));
    at_ += got;
    return got;
  }
  std::int64_t write(const void*, std::int64_t) override { return -1; }

 private:
  std::string bytes_;
  std::int64_t at_ = 0;
};

// A short WAV file in `dir`, named `name`; its bytes.
std::string small_wav(const TempDirectory& dir, const std::string& name) {
  test_support::write_frames(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
                             std::vector<double>(800, 0.25));
  return read_file(dir / name);
}

// The container of `bytes` as the decoder opens it; it must open.
FormatContext opened(const std::string& bytes) {
  BytesFile file(bytes);
  std::string reason;
  bool recognised = false;
  FormatContext context = open_container(file, reason, recognised);
  EXPECT_TRUE(context) << reason;
  return context;
}

// The context's opener of other files, asked for `path`: whether it opened it.
bool opens_another(AVFormatContext& context, const std::string& path) {
  AVIOContext* other = nullptr;
  const int result = context.io_open(&context, &other, path.c_str(), AVIO_FLAG_READ, nullptr);
  if (other != nullptr) avio_closep(&other);
  return result >= 0;
}

TEST(FfmpegInput, TheOpenerOfOtherFilesRefusesThemWithNoWhitelist) {
  TempDirectory dir;
  const FormatContext context = opened(small_wav(dir, "in.wav"));
  ASSERT_TRUE(context);
  av_freep(&context->protocol_whitelist);  // out of the way: the opener stands alone
  EXPECT_FALSE(opens_another(*context, (dir / "in.wav").string()));
  EXPECT_FALSE(opens_another(*context, "file:" + (dir / "in.wav").string()));
}

TEST(FfmpegInput, TheWhitelistsRefuseOtherFilesWithFfmpegsOwnOpener) {
  TempDirectory dir;
  const FormatContext context = opened(small_wav(dir, "in.wav"));
  ASSERT_TRUE(context);
  AVFormatContext* plain = avformat_alloc_context();
  ASSERT_NE(plain, nullptr);
  context->io_open = plain->io_open;
  context->io_close2 = plain->io_close2;
  avformat_free_context(plain);
  EXPECT_FALSE(opens_another(*context, "file:" + (dir / "in.wav").string()));
  // A container of a format not read here (subtitles) is refused where the context's formats
  // are what may open; a WAV file is not.
  write_file(dir / "words.srt", "1\n00:00:01,000 --> 00:00:02,000\nwords\n\n");
  ASSERT_NE(context->format_whitelist, nullptr);
  for (const auto& [name, opens] : {std::pair{"words.srt", false}, std::pair{"in.wav", true}}) {
    AVFormatContext* nested = avformat_alloc_context();
    ASSERT_NE(nested, nullptr);
    nested->format_whitelist = av_strdup(context->format_whitelist);
    const int result = avformat_open_input(&nested, (dir / name).c_str(), nullptr, nullptr);
    EXPECT_EQ(result >= 0, opens) << name;
    avformat_close_input(&nested);
  }
}

TEST(FfmpegInput, AFormatIsLookedForInTheFirstMebibyteOnly) {
  TempDirectory dir;
  test_support::write_encoded((dir / "tone.mp3").string(), {"mp3", "libmp3lame", 44100, 1},
                              test_support::sine_frames(44100, 1, 0.5));
  // Its frames alone, without the ID3 tag before them that FFmpeg looks for at the start.
  std::string mp3 = read_file(dir / "tone.mp3");
  ASSERT_EQ(mp3.substr(0, 3), "ID3");
  std::size_t tag = 10;
  for (int i = 6; i < 10; ++i) tag += static_cast<std::size_t>(mp3[i] & 0x7F) << (7 * (9 - i));
  mp3.erase(0, tag);
  for (const auto& [silence, found] : {std::pair{512 << 10, true}, std::pair{3 << 20, false}}) {
    SCOPED_TRACE(silence);
    BytesFile file(std::string(static_cast<std::size_t>(silence), '\0') + mp3);
    std::string reason;
    bool recognised = false;
    const FormatContext context = open_container(file, reason, recognised);
    EXPECT_EQ(recognised, found) << reason;
    if (!found) {
      EXPECT_EQ(reason, "not a format it knows");
    }
  }
}

TEST(FfmpegInput, NoAllocationBeyondTheCapIsGranted) {
  TempDirectory dir;
  ASSERT_TRUE(opened(small_wav(dir, "in.wav")));
  void* beyond = av_malloc(std::size_t{1} << 29);
  EXPECT_EQ(beyond, nullptr);
  av_free(beyond);
  void* within = av_malloc(std::size_t{1} << 20);
  EXPECT_NE(within, nullptr);
  av_free(within);
}

}  // namespace
}  // namespace sndconv::codec
