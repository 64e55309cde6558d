// The WebAssembly glorp under Node, as a command: the same arguments as
// the native binary, standard input and output and the exit status passed
// through, the machine's folders seen at their own paths. The tests run
// the end-to-end cases through it (web/glorp-node).
'use strict';
const fs = require('fs');
const path = require('path');
const { Run_glorp } = require('./src/run_glorp.js');

const wasm_dir = process.env.GLORP_WASM_DIR || path.join(__dirname, '..', 'build', 'wasm');
const Glorp = require(path.join(wasm_dir, 'glorp.js'));

// The next bytes of standard input, waiting for them as a read of the
// pipe would; null at its end.
const input_buffer = Buffer.alloc(1 << 16);
function Read_some(fd) {
  for (;;) {
    let got;
    try { got = fs.readSync(fd, input_buffer, 0, input_buffer.length, null); } catch (e) {
      if (e.code === 'EAGAIN') { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1); continue; }
      if (e.code === 'EOF') return null;
      throw e;
    }
    return got === 0 ? null : Buffer.from(input_buffer.subarray(0, got));
  }
}

// Writes every byte, waiting while a non-blocking descriptor is full; a
// closed pipe throws, which glorp sees as a failed write.
function Write_all(fd, bytes) {
  let done = 0;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
    } catch (e) {
      if (e.code !== 'EAGAIN') throw e;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1);
    }
  }
}

const host_folders = fs.readdirSync('/').map((name) => '/' + name)
  .filter((folder) => !['/dev', '/proc', '/sys'].includes(folder) && fs.statSync(folder, { throwIfNoEntry: false })?.isDirectory());
Run_glorp(Glorp, {
  args: process.argv.slice(2),
  read_input: () => Read_some(0),
  host_folders,
  folder: process.cwd(),
  on_output: (bytes) => Write_all(1, bytes),
  on_errors: (bytes) => Write_all(2, bytes),
}).then((status) => process.exit(status), (e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(134);
});
