/*
 * Serves the WAV library's file calls from a byte sink: seek() only moves the position, and
 * write() acts at it, keeping an exception for rethrow_failure().
 */
#include "convert/sink_file.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "convert/byte_stream.h"
#include "convert/seek_target.h"

namespace sndconv {

std::int64_t SinkFile::seek(std::int64_t offset, codec::SeekOrigin origin) {
  const std::int64_t target = target_of(offset, origin, position_, end_);
  if (target < 0) return -1;
  position_ = target;
  return target;
}

// Nothing written is read back: a WAV is written from the start.
std::int64_t SinkFile::read(void*, std::int64_t) { return 0; }

std::int64_t SinkFile::write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  try {
    const std::string_view bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    // At the end the stream goes on; elsewhere bytes are replaced. With 44 bytes written, 4 more
    // at position 4 go to write_at() and end_ stays 44.
    if (position_ == end_) {
      sink_.write(bytes);
    } else {
      sink_.write_at(static_cast<std::uint64_t>(position_), bytes);
    }
    position_ += count;
    if (position_ > end_) end_ = position_;
    return count;
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

void SinkFile::rethrow_failure() {
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace sndconv
