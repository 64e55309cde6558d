/* The clocks of GMP's tuning program under Node. Emscripten's
   gettimeofday counts in milliseconds and its getrusage says nothing, so
   the tuning program, which measures by one of them, waits for a tick
   that never comes. Both are given the monotonic clock here (Node's
   hrtime, in nanoseconds): under Node nothing else runs in the program's
   thread, so its wall time is its process time. */
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>

static void Now(struct timeval *tv) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  tv->tv_sec = t.tv_sec;
  tv->tv_usec = t.tv_nsec / 1000;
}

int gettimeofday(struct timeval *tv, void *zone) {
  (void)zone;
  Now(tv);
  return 0;
}

int getrusage(int who, struct rusage *usage) {
  (void)who;
  memset(usage, 0, sizeof *usage);
  Now(&usage->ru_utime);
  return 0;
}
