// One run of glorp, in a worker of its own: the page starts a fresh worker
// for every run and ends it to stop one, so no state outlives a run.
// Kinds of run: run (the path prompt answered, as one types it), check
// (--check) and trace (--trace: a line on standard error for each
// statement run, for the step view). Messages out: output and errors
// (bytes, in the order they were written), capped (the output reached the
// cap: the run goes on, what it prints after that is dropped), exit (the
// status).
'use strict';
importScripts('glorp.js', 'run_glorp.js');

const script_path = '/playground/script.glorp';

onmessage = async ({ data }) => {
  const encoder = new TextEncoder();
  const check = data.kind === 'check', trace = data.kind === 'trace';
  let sent = 0, capped = false;
  try {
    const status = await Run_glorp(Glorp, {
      args: check ? ['--check', script_path] : trace ? ['--trace', script_path] : [],
      // The path answers the "File directory: " prompt, as one types it.
      input: check ? new Uint8Array(0) : encoder.encode((trace ? '' : script_path + '\n') + data.input),
      files: { [script_path]: data.script },
      environment: check || trace ? {} : { GLORP_ERROR_NOTE: '1' },
      on_output: (bytes) => {
        if (capped) return;
        if (sent + bytes.length > data.cap) {
          bytes = bytes.subarray(0, data.cap - sent);
          capped = true;
        }
        sent += bytes.length;
        postMessage({ kind: 'output', bytes: bytes.slice() });
        if (capped) postMessage({ kind: 'capped' });
      },
      on_errors: (bytes) => postMessage({ kind: 'errors', bytes: bytes.slice() }),
    });
    postMessage({ kind: 'exit', status });
  } catch (e) {
    postMessage({ kind: 'failed', message: String(e && e.message || e) });
  }
};
