/* Runs a command several times, standard input from a file and standard
 * output into a pipe that this program drains itself, and prints one line
 * per run: wall seconds, peak resident set size in KiB (from wait4) and
 * the bytes written, then the page faults it took (minor and major, from
 * wait4). With -e FILE every run's output must equal FILE byte for byte;
 * with -s STATUS every run must end with that exit status instead of 0;
 * with -o FILE the first run's output is saved there. With -d standard
 * output is /dev/null instead of the pipe: nothing is read or checked.
 *
 *   timed_run -n RUNS [-d] [-i INPUT] [-e EXPECTED] [-o SAVE] [-s STATUS] [-t SECONDS] -- PROGRAM ARGS...
 *
 * With -t a run still going after SECONDS is killed. Exit status: 0 when
 * every run ended with its status and matched, 2 on a mismatch, 3 when the
 * program failed, 4 on a time-out, 1 on a usage or system error. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Small and static: with fork the child starts with a copy of this
 * process's memory, which counts toward its peak until exec. */
enum { chunk_size = 1 << 16 };
static unsigned char buffer[chunk_size];

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void die(const char *what) {
  fprintf(stderr, "timed_run: %s: %s\n", what, strerror(errno));
  exit(1);
}

/* The running child, killed when its time is up. */
static volatile pid_t child;
static volatile sig_atomic_t timed_out;

static void on_alarm(int signal_number) {
  (void)signal_number;
  timed_out = 1;
  if (child > 0) kill(child, SIGKILL);
}

/* The expected output, mapped in full. */
static const unsigned char *expected;
static size_t expected_size;

static void map_expected(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) die(path);
  struct stat st;
  if (fstat(fd, &st) != 0) die(path);
  expected_size = (size_t)st.st_size;
  if (expected_size > 0) {
    void *p = mmap(NULL, expected_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) die(path);
    expected = p;
  } else {
    expected = (const unsigned char *)"";
  }
  close(fd);
}

/* First offset at which got differs from the expected bytes at offset. */
static size_t first_difference(const unsigned char *got, size_t n, size_t offset) {
  for (size_t i = 0; i < n; ++i)
    if (offset + i >= expected_size || got[i] != expected[offset + i]) return offset + i;
  return (size_t)-1;
}

int main(int argc, char **argv) {
  int runs = 1, limit = 0, to_null = 0, want_status = 0;
  const char *input = "/dev/null", *expected_path = NULL, *save_path = NULL;
  int opt;
  while ((opt = getopt(argc, argv, "+dn:i:e:o:s:t:")) != -1) {
    switch (opt) {
      case 'd': to_null = 1; break;
      case 'n': runs = atoi(optarg); break;
      case 'i': input = optarg; break;
      case 'e': expected_path = optarg; break;
      case 'o': save_path = optarg; break;
      case 's': want_status = atoi(optarg); break;
      case 't': limit = atoi(optarg); break;
      default: return 1;
    }
  }
  if (optind >= argc || runs < 1) {
    fprintf(stderr, "usage: timed_run -n RUNS [-d] [-i INPUT] [-e EXPECTED] [-o SAVE] [-s STATUS] [-t SECONDS] -- PROGRAM ARGS...\n");
    return 1;
  }
  char **command = argv + optind;
  if (to_null && (expected_path || save_path)) {
    fprintf(stderr, "timed_run: -d writes to /dev/null: nothing to check or save\n");
    return 1;
  }
  if (expected_path) map_expected(expected_path);
  struct sigaction alarm_action;
  memset(&alarm_action, 0, sizeof alarm_action);
  alarm_action.sa_handler = on_alarm;  /* no SA_RESTART: read returns EINTR */
  sigaction(SIGALRM, &alarm_action, NULL);

  int result = 0;

  for (int run = 1; run <= runs; ++run) {
    FILE *save = (save_path && run == 1) ? fopen(save_path, "wb") : NULL;
    if (save_path && run == 1 && !save) die(save_path);

    int out[2];
    if (to_null) {
      out[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
      out[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (out[0] < 0 || out[1] < 0) die("/dev/null");
    } else if (pipe2(out, O_CLOEXEC) != 0) {
      die("pipe");
    }
    const int in = open(input, O_RDONLY | O_CLOEXEC);
    if (in < 0) die(input);

    /* fork, not vfork or posix_spawn: a child that shares this process's
     * memory would be charged this process's peak (the mapped expected
     * output) when it calls exec. */
    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
      if (dup2(in, 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
      execvp(command[0], command);
      fprintf(stderr, "timed_run: %s: %s\n", command[0], strerror(errno));
      _exit(127);
    }
    child = pid;
    if (limit > 0) alarm((unsigned)limit);
    close(in);
    close(out[1]);

    size_t total = 0, mismatch = (size_t)-1;
    for (;;) {
      ssize_t got = read(out[0], buffer, chunk_size);
      if (got < 0) {
        if (errno == EINTR) continue;
        die("read");
      }
      if (got == 0) break;
      if (expected && mismatch == (size_t)-1) {
        size_t n = (size_t)got;
        if (total + n > expected_size || memcmp(buffer, expected + total, n) != 0)
          mismatch = first_difference(buffer, n, total);
      }
      if (save && fwrite(buffer, 1, (size_t)got, save) != (size_t)got) die(save_path);
      total += (size_t)got;
    }
    close(out[0]);

    int status;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
      if (errno != EINTR) die("wait4");
    const double seconds = now() - start;
    alarm(0);
    child = 0;
    if (save && fclose(save) != 0) die(save_path);

    if (expected && mismatch == (size_t)-1 && total != expected_size) mismatch = total;
    printf("%.9f %ld %zu %ld\n", seconds, usage.ru_maxrss, total, usage.ru_minflt + usage.ru_majflt);
    fflush(stdout);

    if (timed_out) {
      fprintf(stderr, "timed_run: %s killed after %d s (run %d)\n", command[0], limit, run);
      result = 4;
      break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != want_status) {
      fprintf(stderr, "timed_run: %s ended with %s %d (run %d)\n", command[0],
              WIFEXITED(status) ? "status" : "signal",
              WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), run);
      result = 3;
      break;
    }
    if (mismatch != (size_t)-1) {
      fprintf(stderr, "timed_run: output of %s differs from %s at byte %zu of %zu (got %zu bytes, run %d)\n",
              command[0], expected_path, mismatch, expected_size, total, run);
      result = 2;
      break;
    }
  }
  return result;
}
