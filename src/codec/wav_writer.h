#pragma once
// Writing 8-bit unsigned mono PCM WAV files.

#include <memory>
#include <string>
#include <string_view>

#include "codec/virtual_file.h"

namespace sndconv::codec {

class WavWriter {
 public:
  // A WAV file written into `file` (which must outlive the writer); nothing, with `error`
  // set, when the library cannot.
  static std::unique_ptr<WavWriter> create(VirtualFile& file, int rate, std::string& error);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends sample bytes unchanged. False, with `error` set, when they could not all be written.
  bool write(std::string_view samples, std::string& error);
  // Writes the header's sizes and closes. False, with `error` set, on a failure.
  bool close(std::string& error);

 private:
  struct File;
  explicit WavWriter(std::unique_ptr<File> file);
  std::unique_ptr<File> file_;
};

}  // namespace sndconv::codec
