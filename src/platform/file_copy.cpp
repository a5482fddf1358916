#include "platform/file_copy.h"

#include <errno.h>

#include <algorithm>
#include <string_view>

#include "platform/host_calls.h"
#include "platform/signals.h"

namespace sndconv::platform {

long FileCopy::move_once(std::int64_t position, std::size_t count, HostStatus& status,
                         bool& reading) {
  long offset = position;
  switch (road_) {
    case Road::KernelCopy:
      return host_calls.copy_file_range(from_, &offset, to_, nullptr,
                                        std::min(count, most_at_once_), 0);
    case Road::SendFile:
      return host_calls.sendfile(to_, from_, &offset, std::min(count, most_at_once_));
    case Road::Buffer: {
      if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
      const TransferResult got =
          read_file_at(from_, position, buffer_.get(), std::min(count, kBufferSize));
      if (!got.ok()) {
        status = got;
        reading = true;
        return -1;
      }
      const TransferResult put = write_file(to_, std::string_view(buffer_.get(), got.count));
      if (!put.ok()) {
        status = put;
        return put.count > 0 ? static_cast<long>(put.count) : -1;
      }
      return static_cast<long>(got.count);
    }
  }
  return -1;
}

MovedBytes FileCopy::move(std::int64_t position, std::uint64_t count) {
  MovedBytes moved;
  // The kernel's roads copy page by page of the input: to an output whose place within a page
  // is another, each page is written in two halves, and a large buffer's whole pages cost less
  // (500 MB to an output 44 bytes in: 0.31 s by copy_file_range, 0.21 s by the buffer). Nor can
  // a file system share blocks that do not line up.
  if (road_ != Road::Buffer && count > 0) {
    const SeekResult at = seek_file(to_, 0, SeekFrom::Current);
    if (!at.ok() || (at.position - position) % kPage != 0) road_ = Road::Buffer;
  }
  while (moved.count < count) {
    const auto left = static_cast<std::size_t>(
        std::min<std::uint64_t>(count - moved.count, std::uint64_t{1} << 30));
    HostStatus status;
    bool reading = false;
    errno = 0;
    const long done = move_once(position + static_cast<std::int64_t>(moved.count), left,
                                status, reading);
    if (road_ == Road::Buffer) {
      if (done > 0) moved.count += static_cast<std::uint64_t>(done);
      if (!status.ok()) {
        static_cast<HostStatus&>(moved) = status;
        moved.reading = reading;
        return moved;
      }
      if (done == 0) return moved;  // the end of `from`
      continue;
    }
    if (done > 0) {
      moved.count += static_cast<std::uint64_t>(done);
      continue;
    }
    if (done < 0 && errno == EINTR) {
      if (pending_termination_signal() == 0) continue;
      static_cast<HostStatus&>(moved) = HostStatus{HostCondition::Interrupted, 0};
      return moved;
    }
    // Refused (files on two file systems, a kind of file the road does not take, an output
    // opened to append) or nothing given where the file may hold more (a file of the kernel's
    // that says it is empty): the next road goes on from here, and the buffer's is the one
    // that tells a real failure or the end.
    road_ = road_ == Road::KernelCopy ? Road::SendFile : Road::Buffer;
  }
  return moved;
}

}  // namespace sndconv::platform
