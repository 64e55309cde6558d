// One run of glorp, in a worker of its own: the page starts a fresh worker
// for every run and ends it to stop one, so no state outlives a run. The
// page hands over glorp's module compiled once, so a run compiles nothing.
// Kinds of run: run (glorp NAME, as one runs a script file), check
// (--check NAME) and trace (--trace NAME, for the step view: its lines'
// long fields cut to a preview, its steps counted). Messages out: output
// and errors (bytes, in the order they were written), capped (the output
// reached the cap: the run goes on, what it prints after that is
// dropped), cut_steps (of a trace: the steps whose lines were cut), whole
// (of a trace: the line of the step asked for), exit (the status).
'use strict';
// The page's build puts both scripts in front of this one, in one file
// (one request); alone, this one loads them.
if (typeof Run_glorp === 'undefined') importScripts('glorp.js', 'run_glorp.js');

// A field of a trace line (its place, its words, its effect) longer than
// this keeps its start and its end (for an effect, the type of a stored
// value and the stacks), with "…" between.
const field_head = 240, field_tail = 960;

// Trace lines, their long fields cut, handed on in chunks. Lines of steps
// (those with a tab) are counted: cut_steps lists the steps whose lines
// were cut, and the line of step whole (when given) is handed to on_whole
// in full, up to cap bytes.
function Trace_lines(hand_on, whole, cap, on_whole) {
  const encoder = new TextEncoder(), ellipsis = encoder.encode('…');
  let head = [], head_size = 0, tail = new Uint8Array(field_tail), tail_size = 0, tail_at = 0, field_cut = false;
  let line_cut = false, is_step = false, full = [], full_size = 0;
  const state = { steps: 0, cut_steps: [] };
  let out = [], out_size = 0;
  const Flush = () => {
    if (out_size === 0) return;
    hand_on(Join(out, out_size));
    out = [];
    out_size = 0;
  };
  const Emit = (bytes) => { out.push(bytes); out_size += bytes.length; if (out_size > 1 << 16) Flush(); };
  const Keep = (bytes) => {
    if (state.steps === whole && full_size < cap) {
      const piece = bytes.subarray(0, cap - full_size);
      full.push(piece.slice());
      full_size += piece.length;
    }
    // The start of the field, then a ring of its last field_tail bytes.
    if (head_size < field_head) {
      const take = Math.min(bytes.length, field_head - head_size);
      head.push(bytes.slice(0, take));
      head_size += take;
      bytes = bytes.subarray(take);
    }
    for (let i = 0; i < bytes.length;) {
      const take = Math.min(bytes.length - i, field_tail - tail_at);
      tail.set(bytes.subarray(i, i + take), tail_at);
      i += take;
      tail_at = (tail_at + take) % field_tail;
      if (tail_size + take > field_tail) field_cut = true;
      tail_size = Math.min(field_tail, tail_size + take);
    }
  };
  const End_field = () => {
    let first = Join(head, head_size);
    let last = tail_size < field_tail ? tail.slice(0, tail_size) : Join([tail.subarray(tail_at), tail.subarray(0, tail_at)], field_tail);
    if (field_cut) {
      // Whole characters only on both sides of the cut.
      let lead = first.length - 1, from = 0;
      while (lead > 0 && (first[lead] & 0xC0) === 0x80) --lead;
      const c = first[lead], size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (lead >= 0 && lead + size > first.length) first = first.subarray(0, lead);
      while (from < last.length && (last[from] & 0xC0) === 0x80) ++from;
      last = last.subarray(from);
      line_cut = true;
    }
    Emit(first);
    if (field_cut) Emit(ellipsis);
    Emit(last);
    head = []; head_size = 0; tail_size = 0; tail_at = 0; field_cut = false;
  };
  const End_line = () => {
    End_field();
    Emit(Uint8Array.of(10));
    if (is_step) {
      if (line_cut) state.cut_steps.push(state.steps);
      if (state.steps === whole) on_whole(Join(full, full_size));
      ++state.steps;
    }
    line_cut = false; is_step = false; full = []; full_size = 0;
  };
  state.push = (bytes) => {
    for (let start = 0; start < bytes.length;) {
      let end = start;
      while (end < bytes.length && bytes[end] !== 10 && bytes[end] !== 9) ++end;
      Keep(bytes.subarray(start, end));
      if (end === bytes.length) break;
      if (bytes[end] === 10) End_line();
      else {
        // A tab ends a field.
        End_field();
        Emit(Uint8Array.of(9));
        if (state.steps === whole && full_size < cap) { full.push(Uint8Array.of(9)); ++full_size; }
        is_step = true;
      }
      start = end + 1;
    }
  };
  state.flush = Flush;
  return state;
}

function Join(pieces, size) {
  const all = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) { all.set(piece, at); at += piece.length; }
  return all;
}

onmessage = async ({ data }) => {
  const encoder = new TextEncoder();
  const check = data.kind === 'check', trace = data.kind === 'trace';
  const name = data.name;
  let sent = 0, capped = false, glorp = null;
  const lines = trace ? Trace_lines((bytes) => postMessage({ kind: 'errors', bytes }), data.whole, data.cap,
    (bytes) => postMessage({ kind: 'whole', bytes })) : null;
  // A run hands on each line as it ends; they go to the page together, at
  // most every 50 ms (the run holds the worker's thread, so the clock is
  // read at each write).
  let waiting = [], waiting_size = 0, posted_at = performance.now();
  const Post_output = () => {
    posted_at = performance.now();
    if (waiting_size === 0) return;
    const bytes = Join(waiting, waiting_size);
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
        // Stopped: a failed write, which ends the run.
        if (data.stop && Atomics.load(data.stop, 0) !== 0) throw new Error('stopped');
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
    if (lines) {
      lines.flush();
      postMessage({ kind: 'cut_steps', steps: lines.cut_steps });
    }
    Post_output();
    postMessage({ kind: 'exit', status });
  } catch (e) {
    if (lines) lines.flush();
    Post_output();
    postMessage({ kind: 'failed', message: String(e && e.message || e) });
  }
};
