#!/usr/bin/env bash
# Instructions a statement of each statement row (keys stmt_...), counted
# by valgrind's callgrind, which does not depend on the machine's load.
#
#   bash bench/instructions.sh [ROW-PREFIX...]   e.g. counter int_var stmt_mixed
#
#   BUILD=dir            the build directory (default build, as for make)
#   GLORP=path/to/glorp  the binary to count (default $BUILD/glorp)
#   INSTR_JOBS=n         runs under callgrind at the same time (default 4)
#
# Generates the statement rows at their full sizes but with fewer runs of
# the body (gen.py --instr) into $BUILD/bench/instr/, then runs
# bench/instructions.py, which prints the table and writes it to
# $BUILD/bench/instr/instructions.md. Installs valgrind (Debian) when it
# is missing and this runs as root.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/glorp_binary.sh" instructions

if ! command -v valgrind >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    echo "instructions: installing valgrind" >&2
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y valgrind; } >&2
  else
    echo "instructions: valgrind is missing (apt-get install valgrind)" >&2
    exit 1
  fi
fi

out="$build/bench/instr"
mkdir -p "$out"
stamp="$(sha256sum < "$root/bench/gen.py" | cut -c1-16)-instr"
if [ ! -f "$out/manifest.json" ] || [ "$(cat "$out/.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "instructions: generating the statement rows into $out" >&2
  rm -f "$out/.stamp"
  python3 "$root/bench/gen.py" "$out" --instr
  echo "$stamp" > "$out/.stamp"
fi

echo "instructions: counting $glorp" >&2
exec python3 "$root/bench/instructions.py" "$out" "$glorp" "$@"
