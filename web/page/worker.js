// One run of glorp, in a worker of its own: the page starts a fresh worker
// for every run and ends it to stop one, so no state outlives a run. The
// page hands over glorp's module compiled once, so a run compiles nothing.
// Kinds of run: run (glorp NAME, as one runs a script file), check
// (--check NAME) and trace (--trace NAME, for the step view: its lines
// cut to a preview of their values, and counted). Messages out: output
// and errors (bytes, in the order they were written), capped (the output
// reached the cap: the run goes on, what it prints after that is
// dropped), exit (the status).
'use strict';
importScripts('glorp.js', 'run_glorp.js');

// A trace line longer than this keeps its start and its end (the type of
// a stored value, the stacks), with "…" between.
const line_head = 240, line_tail = 960;

// Trace lines, whole or cut, handed on in chunks.
function Trace_lines(hand_on) {
  const encoder = new TextEncoder();
  let head = [], head_size = 0, tail = new Uint8Array(line_tail), tail_size = 0, tail_at = 0, cut = false;
  const state = {};
  let out = [], out_size = 0;
  const Flush = () => {
    if (out_size === 0) return;
    const all = new Uint8Array(out_size);
    let at = 0;
    for (const piece of out) { all.set(piece, at); at += piece.length; }
    out = [];
    out_size = 0;
    hand_on(all);
  };
  const Emit = (bytes) => { out.push(bytes); out_size += bytes.length; if (out_size > 1 << 16) Flush(); };
  const Keep = (bytes) => {
    // The start of the line, then a ring of its last line_tail bytes.
    if (head_size < line_head) {
      const take = Math.min(bytes.length, line_head - head_size);
      head.push(bytes.slice(0, take));
      head_size += take;
      bytes = bytes.subarray(take);
    }
    for (let i = 0; i < bytes.length;) {
      const take = Math.min(bytes.length - i, line_tail - tail_at);
      tail.set(bytes.subarray(i, i + take), tail_at);
      i += take;
      tail_at = (tail_at + take) % line_tail;
      if (tail_size + take > line_tail) cut = true;
      tail_size = Math.min(line_tail, tail_size + take);
    }
  };
  const End_line = () => {
    for (const piece of head) Emit(piece);
    let last = tail_size < line_tail ? tail.slice(0, tail_size) : Uint8Array.of(...tail.subarray(tail_at), ...tail.subarray(0, tail_at));
    if (cut) {
      // Whole characters only on both sides of the cut.
      let from = 0;
      while (from < last.length && (last[from] & 0xC0) === 0x80) ++from;
      last = last.subarray(from);
      Emit(encoder.encode('…'));
    }
    Emit(last.slice());
    Emit(Uint8Array.of(10));
    head = []; head_size = 0; tail_size = 0; tail_at = 0; cut = false;
  };
  state.push = (bytes) => {
    for (let start = 0; start < bytes.length;) {
      const end = bytes.indexOf(10, start);
      if (end < 0) { Keep(bytes.subarray(start)); break; }
      Keep(bytes.subarray(start, end));
      End_line();
      start = end + 1;
    }
  };
  state.flush = Flush;
  return state;
}

onmessage = async ({ data }) => {
  const encoder = new TextEncoder();
  const check = data.kind === 'check', trace = data.kind === 'trace';
  const name = data.name;
  let sent = 0, capped = false, glorp = null;
  const lines = trace ? Trace_lines((bytes) => postMessage({ kind: 'errors', bytes })) : null;
  // A run hands on each line as it ends; they go to the page together, at
  // most every 50 ms (the run holds the worker's thread, so the clock is
  // read at each write).
  let waiting = [], waiting_size = 0, posted_at = performance.now();
  const Post_output = () => {
    posted_at = performance.now();
    if (waiting_size === 0) return;
    const bytes = new Uint8Array(waiting_size);
    let at = 0;
    for (const piece of waiting) { bytes.set(piece, at); at += piece.length; }
    waiting = [];
    waiting_size = 0;
    postMessage({ kind: 'output', bytes });
  };
  try {
    const status = await Run_glorp(Glorp, {
      module: data.module,
      args: check ? ['--check', name] : trace ? ['--trace', name] : [name],
      input: check ? new Uint8Array(0) : encoder.encode(data.input),
      files: { ['/run/' + name]: data.script },
      folder: '/run',
      environment: check || trace ? {} : { GLORP_ERROR_NOTE: '1', GLORP_LINE_OUTPUT: '1' },
      on_start: (module) => { glorp = module; },
      on_output: (bytes) => {
        if (capped) return;
        if (sent + bytes.length > data.cap) {
          bytes = bytes.subarray(0, data.cap - sent);
          capped = true;
        }
        sent += bytes.length;
        waiting.push(bytes.slice());
        waiting_size += bytes.length;
        if (capped || waiting_size >= 1 << 16 || performance.now() - posted_at >= 50) Post_output();
        if (capped) {
          postMessage({ kind: 'capped' });
          // Lines nobody will see go out in chunks, not one by one.
          if (glorp && glorp._Output_in_chunks) glorp._Output_in_chunks();
        }
      },
      on_errors: (bytes) => (lines ? lines.push(bytes) : postMessage({ kind: 'errors', bytes: bytes.slice() })),
    });
    if (lines) lines.flush();
    Post_output();
    postMessage({ kind: 'exit', status });
  } catch (e) {
    if (lines) lines.flush();
    Post_output();
    postMessage({ kind: 'failed', message: String(e && e.message || e) });
  }
};
