#!/usr/bin/env bash
# glorp for WebAssembly with Debian's Emscripten, in $1 (the build
# folder's wasm/), linked with the GMP of $2: glorp.js and glorp.wasm, a
# module that a page's worker or Node starts once per run. No threads, no
# line editing, no terminal; exceptions as WebAssembly's own (half again
# as fast as Emscripten's emulated ones); optimised across files at the
# link (the counter loop of make bench-playground: 4.75x native without, 3.7x with).
set -euo pipefail
out=$(realpath -m "$1")
gmp=$(realpath -m "$2")
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
link_flags="-fwasm-exceptions -flto -sMODULARIZE=1 -sEXPORT_NAME=Glorp -sENVIRONMENT=web,worker,node \
 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sTOTAL_STACK=8MB \
 -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain -sEXPORTED_FUNCTIONS=_main,_Output_in_chunks -lnodefs.js"
# Configured every time, so that a changed flag here takes effect.
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DGLORP_TESTS=OFF -DGLORP_STATIC=OFF -DGLORP_THREADS=OFF -DGLORP_TERMINAL=OFF -DGLORP_LINE_EDITING=OFF \
  -DGMP_INCLUDE_DIR="$gmp/include" -DGMP_LIBRARY="$gmp/lib/libgmp.a" \
  -DCMAKE_CXX_FLAGS="-fwasm-exceptions -flto" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" >&2
cmake --build "$out" -j "${JOBS:-8}" --target glorp >&2
# The page's word cutting and the words' roles (web/words/): glorp's own
# cutting, classifying and statement shapes, as a small module of its own,
# without glorp's start-up (GMP's header only: nothing of it is called).
em++ -O2 -std=c++20 -Isrc -I"$gmp/include" web/words/word_places.cpp src/load/cut.cpp src/base/utf8.cpp \
  src/load/classify.cpp src/arith/integer_rule.cpp \
  -sSTANDALONE_WASM --no-entry -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=_Text_room,_Cut_text,_Places,_Roles \
  -o "$out/words.wasm" >&2
