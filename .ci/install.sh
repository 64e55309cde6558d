#!/usr/bin/env bash
# The guide's staged installation, exactly as README.md writes it, into a
# staging folder of its own; then an installed example runs with the
# installed interpreter and man renders the installed page.
set -euo pipefail
cd "$(dirname "$0")/.."
command=$(sed -n 's/^\(make install [^#]*DESTDIR=[^#]*\)#*.*$/\1/p' README.md | head -n 1)
[ -n "$command" ] || { echo "README.md has no staged make install line" >&2; exit 1; }
stage=${command##*DESTDIR=}
stage=${stage%% *}
echo "README.md's command: $command"
rm -rf "$stage"
sh -c "$command"
usr="$stage/usr"
actual=$(cd "$usr/share/doc/glorp" && printf 'examples/hello.glorp\n' | "$usr/bin/glorp")
expected=$(cat "$usr/share/doc/glorp/examples/hello.out")
[ "$actual" = "$expected" ] || { echo "the installed hello.glorp printed: $actual" >&2; exit 1; }
# Every warning groff has is an error here.
warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/glorp.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
MANWIDTH=80 man -l "$usr/share/man/man1/glorp.1.gz" | head -n 5
rm -rf "$stage"
