#pragma once
// How many processors the program may run on, and how many descriptors it may still open,
// for the number of files done at once.

#include <optional>

namespace sndconv::platform {

// The processors of this process's affinity mask (taskset, cgroups' cpusets), at least 1.
int available_processors();

// The descriptors this process may still open: its limit (RLIMIT_NOFILE's soft one) less those
// open now; nothing when that cannot be told.
std::optional<int> free_handles();

}  // namespace sndconv::platform
