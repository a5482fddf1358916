/*
 * Writes a mono 8-bit WAV through libsndfile onto a VirtualFile. The calls run create(), any
 * number of write(), then close(), after which the handle is null and nothing more may be written.
 * Destruction closes a handle still open but drops the outcome, so only close() tells of a failure
 * there.
 */
#include "codec/wav_writer.h"

#include <sndfile.h>

#include <utility>

#include "codec/library_lock.h"
#include "codec/virtual_io.h"

namespace sndconv::codec {

struct WavWriter::File {
  SNDFILE* handle = nullptr;
  ~File() {
    if (handle != nullptr) sf_close(handle);
  }
};

WavWriter::WavWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

WavWriter::~WavWriter() = default;

std::unique_ptr<WavWriter> WavWriter::create(VirtualFile& bytes, int rate, std::string& error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  auto file = std::make_unique<File>();
  // Held past the open itself: without a handle, sf_strerror reads an error global to the library,
  // which another open could overwrite.
  const std::lock_guard<std::mutex> one_open_at_a_time(sndfile_open_lock());
  file->handle = sf_open_virtual(&virtual_io_for_files(), SFM_WRITE, &info, &bytes);
  if (file->handle == nullptr) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  return std::unique_ptr<WavWriter>(new WavWriter(std::move(file)));
}

bool WavWriter::write(std::string_view samples, std::string& error) {
  // Raw writes take the bytes as they are: 8-bit unsigned is also the WAV's own coding.
  const sf_count_t written =
      sf_write_raw(file_->handle, samples.data(), static_cast<sf_count_t>(samples.size()));
  if (written == static_cast<sf_count_t>(samples.size())) return true;
  error = sf_strerror(file_->handle);
  return false;
}

bool WavWriter::close(std::string& error) {
  // Taken out first, so that ~File() does not close the same handle again.
  SNDFILE* handle = std::exchange(file_->handle, nullptr);
  if (sf_close(handle) == 0) return true;
  error = "could not finish the file";
  return false;
}

}  // namespace sndconv::codec
