#pragma once
// A RIFF WAVE file whose data chunk says it holds no bytes, though bytes follow it to the end
// of the file and no chunk does: what a recorder or a streaming writer leaves when it never
// comes back to write the size. Its samples are read to the end, as for a size not known.

#include <cstdint>

#include "codec/virtual_file.h"

namespace sndconv::codec {

// Where the data chunk's size field of 0 is, for such a file; -1 for any other file (one with
// another chunk after a data chunk of 0, or nothing after it, is an empty sound).
std::int64_t empty_data_size_at(VirtualFile& bytes);

// Whether the eight bytes after a data chunk of size 0 begin another chunk: an identifier of
// printable ASCII and, where the bytes left are known (`left` not negative), a size they can
// hold. Samples seldom look so: silence and quiet sound are not printable.
bool begins_a_chunk(const unsigned char* header, std::int64_t left);

// The bytes of a file with the four at `at` read as all ones: the size a writer to a pipe
// leaves, which the library reads as "to the end of the file".
class UnsizedData final : public VirtualFile {
 public:
  UnsizedData(VirtualFile& bytes, std::int64_t at) : bytes_(bytes), at_(at) {}
  std::int64_t length() override { return bytes_.length(); }
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override {
    return bytes_.seek(offset, origin);
  }
  std::int64_t tell() override { return bytes_.tell(); }
  std::int64_t read(void* buffer, std::int64_t count) override;
  std::int64_t write(const void* buffer, std::int64_t count) override {
    return bytes_.write(buffer, count);
  }
  bool keeps_all() const override { return bytes_.keeps_all(); }
  void keep_all(bool all) override { bytes_.keep_all(all); }
  void read_on_only() override { bytes_.read_on_only(); }

 private:
  VirtualFile& bytes_;
  std::int64_t at_;
};

}  // namespace sndconv::codec
