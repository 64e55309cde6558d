#!/usr/bin/env bash
# Builds the in-process fuzz target with libFuzzer and the sanitizers, seeds
# its corpus and fuzzes for FUZZ_SECONDS with FUZZ_JOBS parallel jobs.
# Exits non-zero when a crash, leak, sanitizer report or timeout was found.
#
#   FUZZ_SECONDS  (default 60)       how long to fuzz
#   FUZZ_JOBS     (default nproc)    parallel fuzzing processes
#   FUZZ_LIMITS   (default small)    "small": texts of 4 KiB and integers of
#                                    8192 bits, so that every run is quick and
#                                    the size checks are reached often;
#                                    "real": the interpreter's own limits
#   FUZZ_MINIMIZE (default 1)        minimize each crash found
#
# Findings go to build-fuzzer/findings-<time>/; the corpus grows in
# build-fuzzer/corpus/ from one run to the next, starting from the
# committed fuzz/corpus/ (refresh it with
#   build-fuzzer/fuzz_target -merge=1 fuzz/corpus build-fuzzer/corpus).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build-fuzzer"
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
limits=${FUZZ_LIMITS:-small}
minimize=${FUZZ_MINIMIZE:-1}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$out"

# The fuzzing build may shadow the size limits with smaller ones: the same
# checks at sizes where a run takes milliseconds, not seconds and gigabytes.
include_flags=(-I"$root/src")
if [ "$limits" = small ]; then
  mkdir -p "$out/limits/arith"
  sed -e 's/\(max_text_bytes = \).*;/\1uint64_t{1} << 12;/' \
      -e 's/\(max_integer_bits = \).*;/\1uint64_t{1} << 13;/' \
      "$root/src/arith/limits.h" > "$out/limits/arith/limits.h.new"
  if [ "$(grep -c 'uint64_t{1} << 1[23];' "$out/limits/arith/limits.h.new")" != 2 ]; then
    echo "fuzz/run.sh: cannot find the limits in src/arith/limits.h" >&2
    exit 2
  fi
  mv "$out/limits/arith/limits.h.new" "$out/limits/arith/limits.h"
  include_flags=(-I"$out/limits" "${include_flags[@]}")
elif [ "$limits" != real ]; then
  echo "fuzz/run.sh: FUZZ_LIMITS must be small or real" >&2
  exit 2
fi

# The entry point, its options and line editing (libedit) are the
# interpreter's own.
mapfile -t sources < <(find "$root/src" -name '*.cpp' ! -path "$root/src/startup/main.cpp" \
  ! -path "$root/src/startup/options.cpp" ! -path "$root/src/startup/line_editing.cpp" | sort)
echo "Building $out/fuzz_target ($limits limits)"
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wall -Wextra -Wpedantic "${include_flags[@]}" \
  "${sources[@]}" "$root/fuzz/fuzz_target.cpp" -lgmp -pthread -o "$out/fuzz_target.new"
mv "$out/fuzz_target.new" "$out/fuzz_target"

# Seeds: fuzz/seeds/NAME.glorp, with NAME.input as the lines typed when it
# exists, and every script file among the examples and the test fixtures.
seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$out/corpus"
for script in "$root"/fuzz/seeds/*.glorp; do
  name=$(basename "$script" .glorp)
  {
    cat "$script"
    if [ -f "$root/fuzz/seeds/$name.input" ]; then
      printf '\0\0\0'
      cat "$root/fuzz/seeds/$name.input"
    fi
  } > "$seeds/seed-$name"
done
while IFS= read -r -d '' script; do
  cp "$script" "$seeds/fixture-$(basename "$(dirname "$script")")-$(basename "$script")"
done < <(find "$root/examples" "$root/tests" -name '*.glorp' -size -4k -print0 2>/dev/null)

findings="$out/findings-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "Fuzzing for ${seconds}s with $jobs jobs; findings in $findings"
cd "$findings"
status=0
"$out/fuzz_target" \
  -fork="$jobs" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2560 \
  -dict="$root/fuzz/glorp.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
  "$out/corpus" "$root/fuzz/corpus" "$seeds" > "$findings/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+: cov|INFO: fuzzed for|stat::' "$findings/fuzz.log" | tail -n 3 || true

mapfile -t found < <(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
if [ "${#found[@]}" -eq 0 ]; then
  if [ "$status" -ne 0 ]; then
    echo "The fuzzer failed (status $status) without a finding; see $findings/fuzz.log" >&2
    exit "$status"
  fi
  echo "No findings."
  exit 0
fi

echo "Findings:"
for file in "${found[@]}"; do
  echo "  $file"
  case $(basename "$file") in
    crash-*|leak-*)
      if [ "$minimize" = 1 ]; then
        "$out/fuzz_target" -minimize_crash=1 -runs=20000 -max_total_time=120 -timeout=20 \
          -exact_artifact_path="$file.min" "$file" > "$file.min.log" 2>&1 || true
        [ -f "$file.min" ] && echo "    minimized: $file.min"
      fi
      ;;
  esac
done
exit 1
