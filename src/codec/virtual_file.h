#pragma once
// The bytes of a file the codec reads or writes, handed to libsndfile as its virtual I/O, so
// that the codec never opens anything by name. None of these may throw: a failure is answered
// with -1 (and kept by the implementation for its caller to raise afterwards).

#include <cstdint>

namespace sndconv::codec {

enum class SeekOrigin { Start, Current, End };

class VirtualFile {
 public:
  virtual ~VirtualFile() = default;
  virtual std::int64_t length() = 0;
  // The new position, or -1.
  virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t tell() = 0;
  // The bytes done (fewer than `count` only at the end for a read), or -1.
  virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;
  // A pipe not yet read from gives its descriptor, so that the library reads it as the pipe
  // it is: from the front, never looking past the samples for more of the file; -1 otherwise.
  virtual int pipe_descriptor() { return -1; }
};

}  // namespace sndconv::codec
