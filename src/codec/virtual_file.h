#pragma once
// The bytes of a file the codec reads or writes, handed to libsndfile as its virtual I/O and to
// FFmpeg as its I/O context, so that neither opens the core's inputs and outputs by name. None
// of these may throw: a failure is answered with -1 (and kept by the implementation for its
// caller to raise afterwards).

#include <cstdint>

namespace sndconv::codec {

enum class SeekOrigin { Start, Current, End };

// The length of a file whose end has not come yet (a pipe's): no decoder is told one made up.
inline constexpr std::int64_t kLengthNotKnown = -1;

class VirtualFile {
 public:
  virtual ~VirtualFile() = default;
  // The length in bytes, or kLengthNotKnown while a pipe has not ended.
  virtual std::int64_t length() = 0;
  // The new position, or -1. A seek from the end reads a pipe to its end first.
  virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t tell() = 0;
  // The bytes done (fewer than `count` only at the end for a read), or -1.
  virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;

  // Whether every byte read stays there to go back to (a file's always do), and the telling:
  // a pipe's are kept whole unless its decoder only reads on, which then can go back only a
  // bounded way.
  virtual bool keeps_all() const { return true; }
  virtual void keep_all(bool /*all*/) {}
  // Told once a decoder that never goes back has the file: from here on a pipe's bytes are
  // handed on as they come, kept nowhere.
  virtual void read_on_only() {}
};

}  // namespace sndconv::codec
