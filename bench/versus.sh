#!/usr/bin/env bash
# Times glorp binaries side by side with `cat` of the same bytes on one
# generated workload, in alternation round after round, through the
# suite's own drain (timed_run, every byte checked), each run pinned to
# one core as the suite pins the loop rows.
#
#   bench/versus.sh WORKLOAD ROUNDS GLORP [GLORP...]
#
# WORKLOAD is a name from build/bench/MODE/manifest.json (loop_counter,
# output, ...); run bench/run.sh once first to generate it. Prints for
# each program its minimum and median wall time and both over cat's.
# BENCH_TINY and BENCH_CPU work as for run.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
workload="${1:?usage: bench/versus.sh WORKLOAD ROUNDS GLORP [GLORP...]}"
rounds="${2:?usage: bench/versus.sh WORKLOAD ROUNDS GLORP [GLORP...]}"
shift 2
[ $# -gt 0 ] || { echo "versus: no glorp to time" >&2; exit 1; }
mode=full
[ "${BENCH_TINY:-0}" = 1 ] && mode=tiny
dir="$root/build/bench/$mode"
[ -f "$dir/$workload.in" ] || { echo "versus: no workload $dir/$workload.in (run bench/run.sh first)" >&2; exit 1; }
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "${BENCH_CPU:-$(( $(nproc) - 1 ))}")
fi

for _ in $(seq "$rounds"); do
  echo "cat $("$dir/timed_run" -n 1 -e "$dir/$workload.out" -- "${pin[@]}" cat "$dir/$workload.out" | cut -d' ' -f1)"
  for glorp in "$@"; do
    echo "$glorp $("$dir/timed_run" -n 1 -i "$dir/$workload.in" -e "$dir/$workload.out" -- "${pin[@]}" "$glorp" | cut -d' ' -f1)"
  done
done | python3 -c '
import statistics, sys
times = {}
for line in sys.stdin:
    name, seconds = line.rsplit(" ", 1)
    times.setdefault(name, []).append(float(seconds) * 1000)
cat = times["cat"]
for name, t in times.items():
    print("%-50s min %7.2f ms  median %7.2f ms  over cat: min %.2fx  median %.2fx" % (
        name, min(t), statistics.median(t), min(t) / min(cat), statistics.median(t) / statistics.median(cat)))
'
