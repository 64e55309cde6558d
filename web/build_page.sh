#!/usr/bin/env bash
# The page's static files in $2, from the WebAssembly glorp in $1: the
# page bundled with esbuild (CodeMirror included), the worker (glorp's
# script in it), the modules
# (glorp's and the word cutting's), the examples, and of each file its
# gzip and brotli forms, for a server that sends them precompressed. Any
# web server can serve the folder as it is (README.md: the headers). The
# one way to build the page: `make playground-build` runs this.
set -euo pipefail
wasm=$(realpath -m "$1")
out=$(realpath -m "$2")
cd "$(dirname "$0")"
mkdir -p "$out"
cp page/index.html page/style.css page/favicon.svg "$wasm/glorp.wasm" "$wasm/words.wasm" "$out/"
rm -f "$out"/glorp.js* "$out"/run_glorp.js*
# The worker in one file, fetched at once: glorp's script, the run, the
# worker's own part.
cat "$wasm/glorp.js" src/run_glorp.js page/worker.js > "$out/worker.js"
# The examples of examples/, each script with its input.
node -e '
const fs = require("fs"), path = require("path");
const dir = path.join("..", "examples"), examples = {};
for (const f of fs.readdirSync(dir).filter((f) => f.endsWith(".glorp")).sort()) {
  const base = path.join(dir, f.slice(0, -6));
  examples[f.slice(0, -6)] = { script: fs.readFileSync(base + ".glorp", "utf8"),
    input: fs.existsSync(base + ".input") ? fs.readFileSync(base + ".input", "utf8") : "" };
}
fs.writeFileSync(process.argv[1], "export default " + JSON.stringify(examples, null, 1) + ";\n");
' "$out/examples.js"
node_modules/.bin/esbuild src/page.js --bundle --format=esm --minify --log-level=warning \
  --alias:glorp-examples="$out/examples.js" --outfile="$out/page.js"
# Compressed once here, never per request.
node -e '
const fs = require("fs"), path = require("path"), zlib = require("zlib");
const dir = process.argv[1];
for (const f of fs.readdirSync(dir).filter((f) => /\.(html|css|js|wasm|svg)$/.test(f))) {
  const bytes = fs.readFileSync(path.join(dir, f));
  fs.writeFileSync(path.join(dir, f + ".gz"), zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(path.join(dir, f + ".br"), zlib.brotliCompressSync(bytes,
    { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
}
' "$out"
