#!/usr/bin/env bash
# The page's static files in $2, from the WebAssembly glorp in $1: the
# page bundled with esbuild (CodeMirror included), the worker, the module
# and the examples. Any web server can serve the folder as it is.
set -euo pipefail
wasm=$(realpath -m "$1")
out=$(realpath -m "$2")
cd "$(dirname "$0")"
mkdir -p "$out"
cp page/index.html page/style.css page/worker.js src/run_glorp.js "$wasm/glorp.js" "$wasm/glorp.wasm" "$out/"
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
