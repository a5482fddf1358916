#pragma once
// The core's byte sink as the codec's virtual file, for the WAV writer. A failure of the sink is
// kept, answered with -1, and raised again by rethrow_failure() once the library has returned
// (no C++ exception may cross the library's C).

#include <cstdint>
#include <exception>

#include "codec/virtual_file.h"

namespace sndconv {

class ByteSink;

// Written from the start: a position of its own, and bytes written again at a position the
// library went back to (a header's sizes, written last).
class SinkFile final : public codec::VirtualFile {
 public:
  explicit SinkFile(ByteSink& sink) : sink_(sink) {}
  std::int64_t length() override { return end_; }
  std::int64_t seek(std::int64_t offset, codec::SeekOrigin origin) override;
  std::int64_t tell() override { return position_; }
  std::int64_t read(void* buffer, std::int64_t count) override;
  std::int64_t write(const void* buffer, std::int64_t count) override;
  void rethrow_failure();

 private:
  ByteSink& sink_;
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
  std::exception_ptr failure_;
};

}  // namespace sndconv
