# Sourced by the benchmark scripts: the repository's root, the build
# directory and the glorp binary to time (GLORP, else BUILD/glorp), which
# must exist. $1 names the script in its message.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
glorp="${GLORP:-$build/glorp}"
glorp="$(cd "$(dirname "$glorp")" && pwd)/$(basename "$glorp")"
if [ ! -x "$glorp" ]; then
  echo "$1: no glorp binary at $glorp (build it first, or set GLORP)" >&2
  exit 1
fi
