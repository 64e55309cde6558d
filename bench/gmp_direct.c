/* The big-integer workloads done by GMP directly: the machine's limit for
 * the same operations, writing the same bytes as the glorp scripts.
 *
 *   gmp_direct add PAIRS     a = 0, b = 1, then 2^PAIRS times a += b, b += a;
 *                            prints a and b
 *   gmp_direct square COUNT  x = 3, then COUNT times x = x * x; prints x
 *
 * Both start with the path prompt that glorp writes, and "add" writes the
 * 2^PAIRS - 1 lines that the script's repeat markers write. */
#include <gmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char prompt[] = "File directory: ";
static const char marker_line[] = "33333333333333\n";

static void print_line(const mpz_t z) {
  char *digits = mpz_get_str(NULL, 10, z);
  size_t n = strlen(digits);
  fwrite(digits, 1, n, stdout);
  fputc('\n', stdout);
  void (*release)(void *, size_t);
  mp_get_memory_functions(NULL, NULL, &release);
  release(digits, n + 1);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gmp_direct add PAIRS | square COUNT\n");
    return 1;
  }
  const long count = atol(argv[2]);
  static char out_buffer[1 << 16];
  setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  fputs(prompt, stdout);

  if (strcmp(argv[1], "add") == 0) {
    mpz_t a, b;
    mpz_init_set_ui(a, 0);
    mpz_init_set_ui(b, 1);
    const long runs = 1L << count;
    for (long i = 0; i < runs; ++i) {
      mpz_add(a, a, b);
      mpz_add(b, b, a);
    }
    for (long i = 1; i < runs; ++i) fputs(marker_line, stdout);
    print_line(a);
    print_line(b);
    mpz_clears(a, b, NULL);
  } else if (strcmp(argv[1], "square") == 0) {
    mpz_t x;
    mpz_init_set_ui(x, 3);
    for (long i = 0; i < count; ++i) mpz_mul(x, x, x);
    print_line(x);
    mpz_clear(x);
  } else {
    fprintf(stderr, "gmp_direct: unknown workload %s\n", argv[1]);
    return 1;
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
