#!/usr/bin/env bash
# The test suite with the WebAssembly glorp under Node as the binary under
# test (web/glorp-node), but for the tests of web/skipped_tests.txt, whose
# reasons are shown. $1 is the native build folder, whose test binary
# runs the cases.
set -euo pipefail
build=$1
cd "$(dirname "$0")"
patterns=$(grep -v '^#' skipped_tests.txt | cut -f1 | paste -sd'|')
grep -v '^#' skipped_tests.txt | while IFS=$'\t' read -r pattern reason; do
  echo "Skipped /$pattern/: $reason"
done
GLORP_TEST_BINARY="$PWD/glorp-node" ctest --test-dir "$build" --output-on-failure --timeout 300 \
  -j "${JOBS:-8}" -E "$patterns"
