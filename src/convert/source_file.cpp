/*
 * Passes a decoder's file calls on to a seekable source, whose position is the only one kept.
 * Reads and seeks turn an exception into -1 and hold it in failure_ until rethrow_failure() is
 * called. A length not yet known is reported as such, but a seek from the end has to find it.
 */
#include "convert/source_file.h"

#include <span>
#include <utility>

#include "convert/byte_stream.h"
#include "convert/seek_target.h"

namespace sndconv {

std::int64_t SourceFile::length() {
  if (const std::optional<std::uint64_t> known = source_.known_length()) {
    return static_cast<std::int64_t>(*known);
  }
  return codec::kLengthNotKnown;
}

std::int64_t SourceFile::full_length() {
  try {
    // Read to its end to be read again from anywhere.
    source_.keep_all(true);
    return static_cast<std::int64_t>(source_.length());
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::seek(std::int64_t offset, codec::SeekOrigin origin) {
  try {
    // Only a seek from the end needs the length; the others pass 0 rather than have the whole
    // input read.
    const std::int64_t end = origin == codec::SeekOrigin::End ? full_length() : 0;
    if (end < 0) return -1;
    const std::int64_t target =
        target_of(offset, origin, static_cast<std::int64_t>(source_.position()), end);
    // A target before the start is refused with no failure kept, so rethrow_failure() raises
    // nothing for it.
    if (target < 0) return -1;
    source_.seek(static_cast<std::uint64_t>(target));
    return target;
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::tell() { return static_cast<std::int64_t>(source_.position()); }

std::int64_t SourceFile::read(void* buffer, std::int64_t count) {
  // A negative count would become a huge size in the cast below.
  if (count <= 0) return 0;
  try {
    const std::size_t got =
        source_.read(std::span<char>(static_cast<char*>(buffer), static_cast<std::size_t>(count)));
    return static_cast<std::int64_t>(got);
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::write(const void*, std::int64_t) { return -1; }

bool SourceFile::keeps_all() const { return source_.keeps_all(); }

void SourceFile::keep_all(bool all) { source_.keep_all(all); }

void SourceFile::read_on_only() { source_.read_on_only(); }

void SourceFile::rethrow_failure() {
  // The exchange empties failure_ before the throw, so one failure is raised once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace sndconv
