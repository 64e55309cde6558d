// The processors this process may run on: one where there are no threads.
#include "base/parallel.h"

#include <sched.h>

#include <thread>

size_t Processor_count() {
#if defined(GLORP_NO_THREADS)
  return 1;
#else
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}
