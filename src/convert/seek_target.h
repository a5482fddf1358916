#pragma once
// Where a virtual file's seek leads, for the source and the sink alike.

#include <cstdint>

#include "codec/virtual_file.h"

namespace sndconv {

// The position an origin and an offset name, or -1 before the start.
inline std::int64_t target_of(std::int64_t offset, codec::SeekOrigin origin, std::int64_t here,
                              std::int64_t end) {
  std::int64_t base = 0;
  if (origin == codec::SeekOrigin::Current) base = here;
  if (origin == codec::SeekOrigin::End) base = end;
  const std::int64_t target = base + offset;
  return target < 0 ? -1 : target;
}

}  // namespace sndconv
