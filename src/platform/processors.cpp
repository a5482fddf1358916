/*
 * Both counts are taken afresh from the kernel at each call, with nothing kept between; a failed
 * query falls back to 1 processor, but to no number for descriptors.
 */
#include "platform/processors.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "platform/host_calls.h"

namespace sndconv::platform {

int available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Also fails where the kernel's mask is larger than cpu_set_t.
  if (host_calls.sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

std::optional<int> free_handles() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  DIR* open_ones = ::opendir("/proc/self/fd");
  if (open_ones == nullptr) return std::nullopt;
  // With 0, 1 and 2 open, four names are listed and the count ends at 3.
  int open = -1;  // the listing's own descriptor is not counted
  while (const dirent* entry = ::readdir(open_ones)) {
    if (entry->d_name[0] != '.') ++open;
  }
  ::closedir(open_ones);
  // Clamped before the cast, since rlim_t is wider than int; a limit lowered beneath the open
  // count gives 0, not a negative.
  const auto most = static_cast<rlim_t>(std::numeric_limits<int>::max());
  return std::max(0, static_cast<int>(std::min(limit.rlim_cur, most)) - open);
}

}  // namespace sndconv::platform
