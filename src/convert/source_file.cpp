#include "convert/source_file.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "convert/byte_stream.h"
#include "convert/seek_target.h"

namespace sndconv {

std::int64_t SourceFile::length() {
  if (const std::optional<std::uint64_t> known = source_.known_length()) {
    return static_cast<std::int64_t>(*known);
  }
  return codec::kUnknownLength;
}

std::int64_t SourceFile::full_length() {
  if (!waiting_ && !source_.known_length()) {
    wanted_ = std::numeric_limits<std::uint64_t>::max();
    starving_ = Starving::CutShort;
    return -1;
  }
  try {
    return static_cast<std::int64_t>(source_.length());
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::seek(std::int64_t offset, codec::SeekOrigin origin) {
  try {
    const std::int64_t end = origin == codec::SeekOrigin::End ? full_length() : 0;
    if (end < 0) return -1;
    const std::int64_t target =
        target_of(offset, origin, static_cast<std::int64_t>(source_.position()), end);
    if (target < 0) return -1;
    source_.seek(static_cast<std::uint64_t>(target));
    return target;
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::tell() { return static_cast<std::int64_t>(source_.position()); }

std::int64_t SourceFile::ready_count(std::uint64_t position, std::int64_t count) {
  const std::uint64_t ready = source_.ready_length();
  const auto end = position + static_cast<std::uint64_t>(count);
  if (end <= ready || source_.known_length()) return count;
  wanted_ = std::max(wanted_, end);
  // A look far past the bytes there is a look for the end of a length the pipe was given
  // only for want of its own: that needs the whole pipe.
  constexpr std::uint64_t kFarPast = std::uint64_t{1} << 62;
  if (position > ready && position < kFarPast) {
    if (starving_ == Starving::None) starving_ = Starving::LookedPast;
    return 0;
  }
  starving_ = Starving::CutShort;
  return static_cast<std::int64_t>(ready - position);
}

std::int64_t SourceFile::read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  try {
    if (!waiting_ && !whole_) count = ready_count(source_.position(), count);
    const std::size_t got =
        source_.read(std::span<char>(static_cast<char*>(buffer), static_cast<std::size_t>(count)));
    return static_cast<std::int64_t>(got);
  } catch (...) {
    failure_ = std::current_exception();
    return -1;
  }
}

std::int64_t SourceFile::write(const void*, std::int64_t) { return -1; }

void SourceFile::set_waiting(bool waiting) {
  waiting_ = waiting;
  whole_ = source_.known_length().has_value();
  if (!waiting) {
    wanted_ = 0;
    starving_ = Starving::None;
  }
}

bool SourceFile::wait_for_more() {
  // Twice as far as wanted: a decoder that reads on in steps is not opened again for each.
  const std::uint64_t wanted = std::exchange(wanted_, 0);
  starving_ = Starving::None;
  const std::uint64_t enough = wanted > std::numeric_limits<std::uint64_t>::max() / 2
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : std::max<std::uint64_t>(2 * wanted, 1 << 16);
  try {
    source_.wait_for(enough);
    return true;
  } catch (...) {
    failure_ = std::current_exception();
    return false;
  }
}

void SourceFile::rethrow_failure() {
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace sndconv
