#!/usr/bin/env bash
# Benchmarks glorp against the machine's baselines (see bench/README.md).
#
#   BUILD=dir            the build directory (default build, as for make)
#   GLORP=path/to/glorp  the binary to time (default $BUILD/glorp); built elsewhere
#   BENCH_TINY=1         every workload scaled down to a few seconds in all,
#                        still checking every output (for CI)
#
# Generates the workloads into $BUILD/bench/{full,tiny}/ (regenerated only
# when the generator changes), compiles the two C helpers there, runs
# bench/suite.py and prints its table. Exits non-zero when a run fails or
# writes the wrong output.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/glorp_binary.sh" bench

if [ "${BENCH_TINY:-0}" = 1 ]; then
  mode=tiny
  gen_flags=(--tiny)
else
  mode=full
  gen_flags=()
fi
out="$build/bench/$mode"
mkdir -p "$out"

for tool in cc python3 wc cat; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

# The helpers, rebuilt when their source changes.
build_helper() {
  local name="$1"; shift
  if [ ! -x "$out/$name" ] || [ "$root/bench/$name.c" -nt "$out/$name" ]; then
    cc -O2 -Wall -Wextra -o "$out/$name" "$root/bench/$name.c" "$@"
  fi
}
build_helper timed_run
build_helper gmp_direct -lgmp
build_helper closed_form -lgmp

# The workloads, regenerated when the generator or the mode changes.
stamp="$(sha256sum < "$root/bench/gen.py" | cut -c1-16)-$mode"
if [ ! -f "$out/manifest.json" ] || [ "$(cat "$out/.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "bench: generating $mode workloads into $out" >&2
  rm -f "$out/.stamp"
  python3 "$root/bench/gen.py" "$out" "${gen_flags[@]}"
  echo "$stamp" > "$out/.stamp"
fi

# The peers table's C programs, as a user would build them.
for source in "$out"/*.c; do
  [ -e "$source" ] || continue
  if [ ! -x "$source.bin" ] || [ "$source" -nt "$source.bin" ]; then
    cc -O2 -o "$source.bin" "$source"
  fi
done

echo "bench: timing $glorp ($mode)" >&2
exec python3 "$root/bench/suite.py" "$out" "$glorp" "${gen_flags[@]}"
