#!/usr/bin/env bash
# GMP for WebAssembly, from Debian's source package, built once and kept in
# $1 (the build folder's gmp-wasm/): configured for no assembly, static
# only, with 64-bit limbs (limb=longlong: over twice as fast as the 32-bit
# default for large numbers), with the thresholds measured for it under
# Node (gmp-mparam.h, from gmp_tune.sh). Its own tests run under Node once,
# and again whenever the thresholds change.
set -euo pipefail
out=$(realpath -m "$1")
prefix="$out/prefix"
export NODE_PATH=/usr/share/nodejs
here=$(dirname "$(realpath "$0")")
mkdir -p "$out"
# The thresholds the library was built with: other ones build it again.
if ! cmp -s "$here/gmp-mparam.h" "$out/built-with-gmp-mparam.h"; then
  rm -rf "$prefix" "$out/tests-passed"
fi
if [ ! -f "$prefix/lib/libgmp.a" ] || [ ! -f "$prefix/include/gmp.h" ]; then
  cd "$out"
  if [ ! -d source ]; then
    rm -rf fetch && mkdir fetch
    (cd fetch && apt-get source --download-only gmp >&2 && dpkg-source --no-check -x ./*.dsc unpacked >&2)
    mv fetch/unpacked source
    rm -rf fetch
  fi
  cd source
  # The tarball has no doc/ though configure still lists doc/Makefile.
  if [ ! -f doc/Makefile.in ]; then
    mkdir -p doc
    printf 'all install install-data install-exec check installcheck clean distclean mostlyclean maintainer-clean uninstall:\n\t@:\n' > doc/Makefile.in
  fi
  # The double format cannot be found by running a test program while
  # cross-compiling; without it mpz_set_d goes wrong with 64-bit limbs.
  emconfigure ./configure --host=none --disable-assembly --enable-static --disable-shared \
    --prefix="$prefix" limb=longlong gmp_cv_c_double_format="IEEE little endian" \
    CFLAGS="-O3" >&2
  # configure links gmp-mparam.h to the generic one, which has no
  # thresholds: GMP's defaults, made for other machines.
  ln -sf "$here/gmp-mparam.h" gmp-mparam.h
  emmake make clean >&2
  emmake make -j"${JOBS:-8}" >&2
  emmake make install >&2
  cp "$here/gmp-mparam.h" "$out/built-with-gmp-mparam.h"
fi
# GMP's own tests, each program run by Node, once: a stamp keeps the pass.
# Their memory grows as they need (some pass the 16 MiB at the start).
# The test harness takes exit status 77 as a skip (gmp_test_node.sh says
# which and why).
if [ ! -f "$out/tests-passed" ]; then
  echo "Running GMP's own tests under Node (once)" >&2
  (cd "$out/source" && emmake make -j"${JOBS:-8}" check LDFLAGS="-sALLOW_MEMORY_GROWTH=1" LOG_COMPILER="$here/gmp_test_node.sh" >&2) || {
    grep -h '^FAIL\|^ERROR' "$out"/source/tests/*.log "$out"/source/tests/*/*.log >&2 || true
    echo "GMP's own tests failed under Node" >&2
    exit 1
  }
  grep -h '^SKIP' "$out"/source/tests/*.log "$out"/source/tests/*/*.log >&2 || true
  touch "$out/tests-passed"
fi
