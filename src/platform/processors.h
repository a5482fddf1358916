#pragma once
// How many processors the program may run on, for the number of files done at once.

namespace sndconv::platform {

// The processors of this process's affinity mask (taskset, cgroups' cpusets), at least 1.
int available_processors();

}  // namespace sndconv::platform
