#pragma once
// The core's seekable byte source as the codec's virtual file, for the decoders. The sound
// libraries call it from C, which a C++ exception must not cross: a failure of the source is
// kept here, answered with -1, and raised again by rethrow_failure() once the library has
// returned.

#include <cstdint>
#include <exception>

#include "codec/virtual_file.h"

namespace sndconv {

class SeekableSource;

class SourceFile final : public codec::VirtualFile {
 public:
  explicit SourceFile(SeekableSource& source) : source_(source) {}
  std::int64_t length() override;
  std::int64_t seek(std::int64_t offset, codec::SeekOrigin origin) override;
  std::int64_t tell() override;
  std::int64_t read(void* buffer, std::int64_t count) override;
  std::int64_t write(const void* buffer, std::int64_t count) override;
  bool keeps_all() const override;
  void keep_all(bool all) override;
  void read_on_only() override;
  // Raises the source's failure, if one came while the library worked.
  void rethrow_failure();

 private:
  // The length read to the end (-1, with the failure kept, when that fails).
  std::int64_t full_length();

  SeekableSource& source_;
  std::exception_ptr failure_;
};

}  // namespace sndconv
