#pragma once
// The bytes of a file the codec reads or writes, handed to libsndfile as its virtual I/O and to
// FFmpeg as its I/O context, so that neither opens the core's inputs and outputs by name. None
// of these may throw: a failure is answered with -1 (and kept by the implementation for its
// caller to raise afterwards).

#include <cstdint>
#include <limits>

namespace sndconv::codec {

enum class SeekOrigin { Start, Current, End };

// The length of a file whose end has not come yet (a pipe's): longer than any read of it.
inline constexpr std::int64_t kUnknownLength = std::numeric_limits<std::int64_t>::max();

class VirtualFile {
 public:
  virtual ~VirtualFile() = default;
  // The length in bytes, or kUnknownLength.
  virtual std::int64_t length() = 0;
  // The new position, or -1.
  virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t tell() = 0;
  // The bytes done (fewer than `count` only at the end for a read), or -1.
  virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;

  // Reading only what is there (a pipe's bytes so far) while `waiting` is off: a read that
  // would wait gives what there is, and starving() says how it went.
  virtual void set_waiting(bool /*waiting*/) {}
  enum class Starving {
    None,
    // Only reads that began past the bytes there (looking for more after the sound, as a
    // decoder does at the end of a chunk it has found whole).
    LookedPast,
    // A read cut short inside the bytes there, or a look for the end: what the library made
    // of it is of no use, and it is done again after wait_for_more().
    CutShort,
  };
  virtual Starving starving() const { return Starving::None; }
  // Waits for more than the starved reads wanted (false, the failure kept, if that fails).
  virtual bool wait_for_more() { return true; }
};

}  // namespace sndconv::codec
