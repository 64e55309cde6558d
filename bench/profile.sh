#!/usr/bin/env bash
# Profiles glorp on one generated workload and prints the function-level
# hot spots.
#
#   bench/profile.sh WORKLOAD [perf|callgrind]
#
# WORKLOAD is a name from build/bench/MODE/manifest.json (dispatch,
# big_script, output, text_pad_utf8_1M, bigint_add, variables, input, ...);
# run bench/run.sh once first to generate them. GLORP and BENCH_TINY work as
# for run.sh. perf samples time (cpu-clock, call graphs by frame pointer);
# callgrind counts instructions exactly, at some 50 times the run time. A
# build with -g -fno-omit-frame-pointer names inlined code and callers:
#   cmake -S . -B build-prof -DCMAKE_BUILD_TYPE=Release -DGLORP_TESTS=OFF \
#     -DCMAKE_CXX_FLAGS="-g -fno-omit-frame-pointer"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
workload="${1:?usage: bench/profile.sh WORKLOAD [perf|callgrind]}"
tool="${2:-perf}"
glorp="${GLORP:-$root/build/glorp}"
glorp="$(cd "$(dirname "$glorp")" && pwd)/$(basename "$glorp")"
mode=full
[ "${BENCH_TINY:-0}" = 1 ] && mode=tiny
input="$root/build/bench/$mode/$workload.in"
[ -f "$input" ] || { echo "profile: no workload $input (run bench/run.sh first)" >&2; exit 1; }
out="$root/build/bench/profile"
mkdir -p "$out"

case "$tool" in
  perf)
    perf record -q -e cpu-clock -F 5000 -g -o "$out/$workload.perf" -- "$glorp" < "$input" > /dev/null
    perf report -i "$out/$workload.perf" --no-children --sort symbol --stdio 2>/dev/null \
      | grep -E '^ +[0-9.]+%' | head -25
    ;;
  callgrind)
    valgrind --tool=callgrind --callgrind-out-file="$out/$workload.callgrind" "$glorp" \
      < "$input" > /dev/null 2> "$out/$workload.callgrind.log"
    echo "-- exclusive"
    callgrind_annotate "$out/$workload.callgrind" 2>/dev/null | sed -n '/PROGRAM TOTALS/,/^$/p;/file:function/,$p' \
      | grep -E '^ *[0-9,]+ ' | head -20
    echo "-- inclusive"
    callgrind_annotate --inclusive=yes "$out/$workload.callgrind" 2>/dev/null \
      | grep -E '^ *[0-9,]+ ' | head -25
    ;;
  *)
    echo "profile: unknown tool $tool (perf or callgrind)" >&2
    exit 1
    ;;
esac
