#include "platform/processors.h"

#include <sched.h>

#include "platform/host_calls.h"

namespace sndconv::platform {

int available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (host_calls.sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace sndconv::platform
