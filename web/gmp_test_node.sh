#!/bin/sh
# Runs one of GMP's test programs (built by Emscripten: a script and its
# .wasm) under Node, for `make check` in GMP's source (build_gmp.sh). Two
# kinds are skipped (exit status 77), each for its reason, printed.
case "$(basename "$1")" in
  # Both call functions through pointers of another type (the test's own
  # localeconv in place of the C library's; the gmp_scanf family calls the
  # C library's scanf functions as its scan hooks), which WebAssembly
  # traps ("null function or function signature mismatch"). glorp uses
  # neither GMP's scanf functions nor its locale.
  t-locale) echo "SKIP $1: replaces localeconv by one of another type, which WebAssembly's typed calls trap"; exit 77 ;;
  t-scanf) echo "SKIP $1: calls the C library's scanf functions through pointers of another type, which WebAssembly's typed calls trap"; exit 77 ;;
esac
exec /usr/bin/node --no-experimental-fetch "$@"
