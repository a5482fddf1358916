#include "platform/processors.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "platform/host_calls.h"
#include "platform/host_files.h"

namespace sndconv::platform {

int available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (host_calls.sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

std::optional<int> free_handles() {
  rlimit limit{};
  if (host_calls.getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  const std::optional<std::vector<std::string>> open_ones = names_in_directory("/proc/self/fd");
  if (!open_ones) return std::nullopt;
  // The listing's own descriptor is not counted.
  const int open = static_cast<int>(open_ones->size()) - 1;
  const auto most = static_cast<rlim_t>(std::numeric_limits<int>::max());
  return std::max(0, static_cast<int>(std::min(limit.rlim_cur, most)) - open);
}

}  // namespace sndconv::platform
