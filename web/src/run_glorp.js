// One run of the WebAssembly glorp: a fresh module, standard input from
// bytes, standard output and standard error handed on in chunks as they
// are written, and the exit status. Shared by the page's worker and by
// the Node runner of the tests (a plain script for both).
'use strict';

// Bytes written one at a time, handed on in chunks.
function Chunks(hand_on) {
  let buffer = new Uint8Array(4096), used = 0;
  return {
    hand_on,
    push(byte) {
      buffer[used++] = byte;
      if (used === buffer.length) this.flush();
    },
    flush() {
      if (used === 0) return;
      hand_on(buffer.slice(0, used));
      used = 0;
    },
  };
}

// options: args (after the program's name), input (Uint8Array) or
// read_input (called when glorp reads and all given is taken: the next
// bytes as a Uint8Array, waiting for them if need be, or null at the end), files
// ({path: Uint8Array or string}, written before the run), host_folders
// (under Node: folders of the machine seen at the same paths), folder (the
// working folder), environment (variables added), on_output and on_errors (each chunk of bytes; what they
// throw is a failed write for glorp), module (glorp.wasm compiled once,
// instantiated here instead of fetched and compiled again), on_start
// (given the module before the run). Resolves to the exit status.
function Run_glorp(Glorp, options) {
  return new Promise((resolve, reject) => {
    let input = options.input || new Uint8Array(0), at = 0, settled = false;
    const Read_input = options.read_input || (() => null);
    const output = Chunks(options.on_output || (() => {}));
    const errors = Chunks(options.on_errors || (() => {}));
    const Finish = (status) => {
      if (settled) return;
      settled = true;
      for (const chunks of [output, errors]) {
        try { chunks.flush(); } catch (e) { /* a closed stream: its bytes are lost */ }
      }
      resolve(status);
    };
    Glorp({
      noInitialRun: true,
      ...(options.module ? {
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(options.module, imports).then((instance) => receive(instance, options.module), reject);
          return {};
        },
      } : {}),
      preRun: [(module) => {
        const FS = module.FS;
        FS.init(() => (at < input.length ? input[at++] : null), (b) => output.push(b), (b) => errors.push(b));
        // A read takes what there is, as from a pipe: it waits for more
        // only when nothing is left, so a run goes on while its input is
        // still being written.
        const stdin = FS.streams[0];
        stdin.stream_ops = Object.assign({}, stdin.stream_ops, {
          read: (s, buffer, offset, length) => {
            if (at === input.length) {
              let more;
              try { more = Read_input(); } catch (e) { throw new FS.ErrnoError(29); }
              if (!more) return 0;
              input = more;
              at = 0;
            }
            const got = Math.min(length, input.length - at);
            buffer.set(input.subarray(at, at + got), offset);
            at += got;
            return got;
          },
        });
        // Whole writes handed on at once, not byte by byte: a run may
        // write gigabytes. The bytes are a view of glorp's memory, good
        // only during the call: one who keeps them copies them. What the
        // hand-on throws is a failed write.
        [[1, output], [2, errors]].forEach(([fd, chunks]) => {
          const stream = FS.streams[fd];
          stream.stream_ops = Object.assign({}, stream.stream_ops, {
            write: (s, buffer, offset, length) => {
              try {
                chunks.flush();
                chunks.hand_on(buffer.subarray(offset, offset + length));
              } catch (e) {
                throw new FS.ErrnoError(29);
              }
              return length;
            },
          });
        });
        for (const folder of options.host_folders || []) {
          try { FS.mkdir(folder); } catch (e) { /* there already */ }
          FS.mount(module.NODEFS || FS.filesystems.NODEFS, { root: folder }, folder);
        }
        Object.assign(module.ENV, options.environment || {});
        for (const [path, bytes] of Object.entries(options.files || {})) {
          const parts = path.split('/').filter(Boolean);
          for (let i = 1; i < parts.length; ++i) {
            try { FS.mkdir('/' + parts.slice(0, i).join('/')); } catch (e) { /* there already */ }
          }
          FS.writeFile(path, bytes);
        }
        if (options.folder) FS.chdir(options.folder);
        if (options.on_start) options.on_start(module);
      }],
      quit: (status, thrown) => {
        Finish(status);
        throw thrown;
      },
      onExit: Finish,
      onAbort: (what) => reject(new Error('glorp aborted: ' + what)),
    }).then((module) => {
      try {
        Finish(module.callMain(options.args || []));
      } catch (e) {
        if (!settled) {
          if (e && typeof e.status === 'number') Finish(e.status);
          else reject(e);
        }
      }
    }, reject);
  });
}

if (typeof module !== 'undefined') module.exports = { Run_glorp };
