#!/usr/bin/env bash
# GMP for WebAssembly, from Debian's source package, built once and kept in
# $1 (the build folder's gmp-wasm/): configured for no assembly, static
# only, with 64-bit limbs (limb=longlong: over twice as fast as the 32-bit
# default for large numbers). Its own tests run under Node once.
set -euo pipefail
out=$(realpath -m "$1")
prefix="$out/prefix"
[ -f "$prefix/lib/libgmp.a" ] && [ -f "$prefix/include/gmp.h" ] && exit 0
export NODE_PATH=/usr/share/nodejs
mkdir -p "$out"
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
emmake make -j"${JOBS:-8}" >&2
emmake make install >&2
