#include "codec/sound_reader.h"

#include <sndfile.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/library_lock.h"
#include "codec/virtual_io.h"

namespace sndconv::codec {

struct SoundReader::File {
  SNDFILE* handle = nullptr;
  ~File() {
    if (handle != nullptr) sf_close(handle);
  }
};

namespace {

// A WAV file cut short: the library clips its data chunk to what is there and notes the
// chunk's declared size in its log ("data : 44000 (should be 19956)").
std::int64_t declared_frames(SNDFILE* handle, std::int64_t frames) {
  std::array<char, 8192> log{};
  sf_command(handle, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  const std::string_view text(log.data());
  const std::size_t at = text.find("\ndata : ");
  if (at == std::string_view::npos) return 0;
  long long declared = 0;
  long long present = 0;
  if (std::sscanf(log.data() + at + 1, "data : %lld (should be %lld)", &declared, &present) != 2 ||
      present <= 0 || declared <= present) {
    return 0;
  }
  if (frames <= 0) return 0;
  // The bytes a frame takes: the chunk present is whole frames and at most a part of one.
  const long long frame_bytes = present / frames;
  return frame_bytes > 0 ? static_cast<std::int64_t>(declared / frame_bytes) : 0;
}

SampleFormat format_of(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
      return SampleFormat::UnsignedEightBit;
    case SF_FORMAT_PCM_S8:
      return SampleFormat::SignedEightBit;
    default:
      return SampleFormat::Other;
  }
}

std::vector<bool> low_frequency_channels(SNDFILE* handle, int channels) {
  std::vector<int> map(static_cast<std::size_t>(channels));
  const auto size = static_cast<int>(map.size() * sizeof(int));
  if (sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, map.data(), size) != SF_TRUE) return {};
  std::vector<bool> low_frequency;
  for (const int position : map) low_frequency.push_back(position == SF_CHANNEL_MAP_LFE);
  return low_frequency;
}

}  // namespace

SoundReader::SoundReader(std::unique_ptr<File> file, SoundInfo info)
    : file_(std::move(file)), info_(std::move(info)) {}

SoundReader::~SoundReader() = default;

std::unique_ptr<SoundReader> SoundReader::open(VirtualFile& bytes, std::string& error) {
  SF_INFO sf_info{};
  auto file = std::make_unique<File>();
  const int pipe = bytes.pipe_descriptor();
  const std::lock_guard<std::mutex> one_open_at_a_time(sndfile_open_lock());
  file->handle = pipe >= 0 ? sf_open_fd(pipe, SFM_READ, &sf_info, SF_FALSE)
                           : sf_open_virtual(&virtual_io_for_files(), SFM_READ, &sf_info, &bytes);
  if (file->handle == nullptr) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  if (sf_info.channels < 1 || sf_info.samplerate < 1) {
    error = "the file has no channels or no rate";
    return nullptr;
  }
  // Floats from integer formats are scaled to ±1; a float file's own values pass as they are.
  sf_command(file->handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  const auto frames = static_cast<std::int64_t>(sf_info.frames);
  SoundInfo info{sf_info.samplerate, sf_info.channels, frames,
                 declared_frames(file->handle, frames), format_of(sf_info.format),
                 low_frequency_channels(file->handle, sf_info.channels)};
  return std::unique_ptr<SoundReader>(new SoundReader(std::move(file), std::move(info)));
}

std::size_t SoundReader::read(float* samples, std::size_t frames) {
  const sf_count_t got = sf_readf_float(file_->handle, samples, static_cast<sf_count_t>(frames));
  if (got <= 0) {
    if (sf_error(file_->handle) != SF_ERR_NO_ERROR) error_ = sf_strerror(file_->handle);
    return 0;
  }
  return static_cast<std::size_t>(got);
}

std::size_t SoundReader::read_raw(unsigned char* bytes, std::size_t count) {
  const sf_count_t got = sf_read_raw(file_->handle, bytes, static_cast<sf_count_t>(count));
  if (got <= 0) {
    if (sf_error(file_->handle) != SF_ERR_NO_ERROR) error_ = sf_strerror(file_->handle);
    return 0;
  }
  return static_cast<std::size_t>(got);
}

}  // namespace sndconv::codec
