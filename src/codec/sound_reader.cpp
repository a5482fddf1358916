#include "codec/sound_reader.h"

#include <sndfile.h>

#include <utility>

#include "codec/library_lock.h"
#include "codec/virtual_io.h"

namespace sndconv::codec {

struct SoundReader::File {
  SNDFILE* handle = nullptr;
  ~File() {
    if (handle != nullptr) sf_close(handle);
  }
};

SoundReader::SoundReader(std::unique_ptr<File> file, SoundInfo info)
    : file_(std::move(file)), info_(info) {}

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
  const SoundInfo info{sf_info.samplerate, sf_info.channels,
                       static_cast<std::int64_t>(sf_info.frames)};
  return std::unique_ptr<SoundReader>(new SoundReader(std::move(file), info));
}

std::size_t SoundReader::read(float* samples, std::size_t frames) {
  const sf_count_t got = sf_readf_float(file_->handle, samples, static_cast<sf_count_t>(frames));
  if (got <= 0) {
    if (sf_error(file_->handle) != SF_ERR_NO_ERROR) error_ = sf_strerror(file_->handle);
    return 0;
  }
  return static_cast<std::size_t>(got);
}

}  // namespace sndconv::codec
