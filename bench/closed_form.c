/* The references of the loop rows: what a nest of PAIRS repeat pairs
 * around one body writes, computed without running the body 2^PAIRS times
 * (or, for "mul", the body's product done by GMP in a loop), writing the
 * same bytes as the glorp scripts.
 *
 *   closed_form count PAIRS START  x = START, then 2^PAIRS times x + 1; prints x
 *   closed_form pow PAIRS          x = 3, then 2^PAIRS times x * 3, as GMP's
 *                                  mpz_ui_pow_ui(3, 2^PAIRS); prints x
 *   closed_form mul PAIRS          the same product as 2^PAIRS calls of
 *                                  mpz_mul_ui, a marker line between passes
 *
 * Each starts with the path prompt glorp writes and writes the 2^PAIRS - 1
 * marker lines of the nest's "_Qo_"s: count and pow in writes of 1 MiB
 * from a block of marker lines built once, mul through stdio as a loop
 * that prints as it goes would. */
#include <gmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char prompt[] = "File directory: ";
static const char marker_line[] = "33333333333333\n";
enum { marker_size = sizeof marker_line - 1, block_lines = (1 << 20) / marker_size };

static void write_all(const char *p, size_t n) {
  while (n > 0) {
    ssize_t done = write(1, p, n);
    if (done <= 0) exit(1);
    p += done;
    n -= (size_t)done;
  }
}

/* The marker lines of a nest, in writes of a block of about 1 MiB. */
static void write_markers(unsigned long lines) {
  static char block[block_lines * marker_size];
  for (int i = 0; i < block_lines; ++i) memcpy(block + (size_t)i * marker_size, marker_line, marker_size);
  while (lines > 0) {
    unsigned long n = lines < block_lines ? lines : block_lines;
    write_all(block, n * marker_size);
    lines -= n;
  }
}

static void write_number_line(const mpz_t z) {
  char *digits = mpz_get_str(NULL, 10, z);
  size_t n = strlen(digits);
  digits[n] = '\n';
  write_all(digits, n + 1);
  void (*release)(void *, size_t);
  mp_get_memory_functions(NULL, NULL, &release);
  release(digits, n + 1);
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: closed_form count PAIRS START | pow PAIRS | mul PAIRS\n");
    return 1;
  }
  const unsigned long pairs = strtoul(argv[2], NULL, 10);
  const unsigned long passes = 1UL << pairs;
  if (strcmp(argv[1], "count") == 0 && argc == 4) {
    write_all(prompt, sizeof prompt - 1);
    write_markers(passes - 1);
    char line[32];
    int n = snprintf(line, sizeof line, "%lld\n", strtoll(argv[3], NULL, 10) + (long long)passes);
    write_all(line, (size_t)n);
  } else if (strcmp(argv[1], "pow") == 0) {
    write_all(prompt, sizeof prompt - 1);
    write_markers(passes - 1);
    mpz_t x;
    mpz_init(x);
    mpz_ui_pow_ui(x, 3, passes + 1);
    write_number_line(x);
    mpz_clear(x);
  } else if (strcmp(argv[1], "mul") == 0) {
    static char out_buffer[1 << 16];
    setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    fputs(prompt, stdout);
    mpz_t x;
    mpz_init_set_ui(x, 3);
    for (unsigned long i = 0; i < passes; ++i) {
      if (i > 0) fputs(marker_line, stdout);
      mpz_mul_ui(x, x, 3);
    }
    if (fflush(stdout) != 0) return 1;
    write_number_line(x);
    mpz_clear(x);
  } else {
    fprintf(stderr, "closed_form: unknown workload %s\n", argv[1]);
    return 1;
  }
  return 0;
}
