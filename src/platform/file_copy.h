#pragma once
// Bytes moved from one file into another by the host itself, not through the program's
// memory where it can: a copy's samples, which the program never changes. The kernel's own
// copy (copy_file_range: a clone or a copy inside the file system) where it copies between the
// two files and their places line up within a page, else sendfile, else reads and writes of a
// large buffer; a road that refuses the files is not tried again for them.

#include <cstdint>
#include <memory>

#include "platform/host_files.h"

namespace sndconv::platform {

struct MovedBytes : HostStatus {
  std::uint64_t count = 0;  // bytes moved before the condition, if any
  bool reading = false;     // the failure was the read's
};

class FileCopy {
 public:
  enum class Road { KernelCopy, SendFile, Buffer };
  // The buffer of the last road.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  // The most one call of the kernel's roads is asked for: each call costs a millisecond or so
  // of its own, and none is cut short by a signal, so a larger one would keep a stop waiting
  // (64 MiB: a tenth of a second or so).
  static constexpr std::size_t kMostAtOnce = std::size_t{64} << 20;
  // The host's page: the kernel's roads are taken only where the input's and the output's
  // places within one are the same.
  static constexpr std::int64_t kPage = 4096;

  // From `from`, a file read by position (its own position left alone), to `to` at its
  // position, which moves on past the bytes; no call of the kernel's asked for more than
  // `most_at_once`.
  FileCopy(Handle from, Handle to, std::size_t most_at_once = kMostAtOnce)
      : from_(from), to_(to), most_at_once_(most_at_once) {}

  // Moves up to `count` bytes of `from` from `position` on: fewer only where `from` ends, or
  // where a condition stopped the move (the count then says how far it came).
  MovedBytes move(std::int64_t position, std::uint64_t count);

  // The road the bytes go by now.
  Road road() const { return road_; }

 private:
  // One call of the road at hand: the bytes it moved, 0 where it refuses these files or
  // gives none (which the next road then tries), -1 with `status` set where it failed.
  long move_once(std::int64_t position, std::size_t count, HostStatus& status, bool& reading);

  Handle from_;
  Handle to_;
  std::size_t most_at_once_;
  Road road_ = Road::KernelCopy;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace sndconv::platform
