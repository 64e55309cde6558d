// The processors this process may run on.
#include "startup/parallel.h"

#include <sched.h>

#include <thread>

size_t Processor_count() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}
