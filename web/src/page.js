// The playground page: the editor, the input, Run and Stop, the output
// and the exit status, --check findings as the editor's diagnostics, the
// step view of the run (steps.js), the examples, and the share link. Every
// run is a fresh worker (worker.js).
import { EditorView, basicSetup } from 'codemirror';
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, keymap } from '@codemirror/view';
import { linter, lintGutter } from '@codemirror/lint';
import { glorp_highlighting } from './highlight.js';
import { Step_view, step_field, trace_bound, Offset_of, Concat } from './steps.js';
import examples from 'glorp-examples';

export const output_cap = 1 << 20;
const $ = (id) => document.getElementById(id);

// ---- the word at fault, marked with the cause from the error's note ----
const set_fault = StateEffect.define();
const fault_field = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects) if (e.is(set_fault)) marks = e.value;
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The extent of the word that starts at offset.
function Word_at(doc, offset) {
  const rest = doc.sliceString(offset, Math.min(doc.length, offset + 4096));
  const m = /^\S+/u.exec(rest);
  return { from: offset, to: offset + (m ? m[0].length : 0) };
}

// "PATH:LINE:COLUMN: MESSAGE" lines, as glorp's notes and --check write them.
export function Place_lines(text) {
  const places = [];
  for (const m of text.matchAll(/^[^\n:]*:(\d+):(\d+): (.*)$/gmu))
    places.push({ line: Number(m[1]), column: Number(m[2]), message: m[3] });
  return places;
}

// ---- --check findings while typing ----
function Run_worker(message, on_message) {
  const worker = new Worker('worker.js');
  worker.onmessage = ({ data }) => on_message(data, worker);
  worker.postMessage(message);
  return worker;
}

const check_linter = linter((view) => new Promise((resolve) => {
  const doc = view.state.doc;
  const decoder = new TextDecoder();
  let text = '';
  Run_worker({ kind: 'check', script: doc.toString(), input: '' }, (data, worker) => {
    if (data.kind === 'output') text += decoder.decode(data.bytes, { stream: true });
    if (data.kind !== 'exit' && data.kind !== 'failed') return;
    worker.terminate();
    const diagnostics = [];
    for (const place of Place_lines(text)) {
      const offset = Offset_of(doc, place.line, place.column);
      if (offset === null) continue;
      const word = Word_at(doc, offset);
      const severity = place.message.startsWith('error: ') ? 'error' : 'warning';
      diagnostics.push({ from: word.from, to: word.to, severity, message: place.message.replace(/^(error|warning): /, '') });
    }
    resolve(diagnostics);
  });
}), { delay: 500 });

// ---- the share link: script and input in the fragment ----
function To_base64url(text) {
  let binary = '';
  for (const b of new TextEncoder().encode(text)) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function From_base64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}
export function Share_fragment(script, input) { return '#s=' + To_base64url(script) + '&i=' + To_base64url(input); }
function From_fragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  if (!params.has('s')) return null;
  try { return { script: From_base64url(params.get('s')), input: From_base64url(params.get('i') || '') }; } catch (e) { return null; }
}

// ---- the page ----
const shared = From_fragment(location.hash);
const first = shared || { script: examples.hello ? examples.hello.script : '', input: '' };
const view = new EditorView({
  doc: first.script,
  extensions: [basicSetup, glorp_highlighting, fault_field, step_field, lintGutter(), check_linter,
    keymap.of([{ key: 'Mod-Enter', run: () => { Run(); return true; } }])],
  parent: $('editor'),
});
$('input').value = first.input;

for (const name of Object.keys(examples).sort()) {
  const option = document.createElement('option');
  option.value = option.textContent = name;
  $('examples').append(option);
}
$('examples').onchange = () => {
  const example = examples[$('examples').value];
  if (!example) return;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: example.script } });
  $('input').value = example.input;
};

// What the last run gave, for the tests: the bytes of standard output,
// of standard error, and how it ended.
window.glorp_run = null;
let running = null;

function Show_status(text, failed) {
  $('status').textContent = text;
  $('status').className = failed ? 'failed' : '';
}

function Show_output(bytes, status) {
  const text = new TextDecoder().decode(bytes);
  const pane = $('output');
  pane.textContent = '';
  // A run that ends with status 1 ends with its error line.
  const end = text.endsWith('\n') ? text.length - 1 : text.length;
  const start = text.lastIndexOf('\n', end - 1) + 1;
  const error_at = status === 1 ? text.indexOf('Error in ', start) : -1;
  if (error_at < 0) { pane.textContent = text; return; }
  pane.append(text.slice(0, error_at));
  const line = document.createElement('span');
  line.className = 'error-line';
  line.textContent = text.slice(error_at, end);
  pane.append(line, text.slice(end));
}

function Mark_fault(errors) {
  const place = Place_lines(errors)[0];
  const doc = view.state.doc;
  const offset = place ? Offset_of(doc, place.line, place.column) : null;
  if (offset === null) { view.dispatch({ effects: set_fault.of(Decoration.none) }); return; }
  const word = Word_at(doc, offset);
  const mark = Decoration.mark({ class: 'g-fault', attributes: { title: place.message } });
  view.dispatch({ effects: set_fault.of(Decoration.set([mark.range(word.from, word.to)])),
    selection: { anchor: word.from }, scrollIntoView: true });
}

function Finish(how, status, note) {
  const run = running;
  if (run && run.capped && !note) note = `The output reached ${output_cap / 1048576} MiB: what the run printed after that is not shown.`;
  if (!run) return;
  running = null;
  run.worker.terminate();
  const output = Concat(run.output), errors = new TextDecoder().decode(Concat(run.errors));
  Show_output(output, status);
  $('errors').textContent = errors;
  $('errors').hidden = errors === '';
  $('note').textContent = note || '';
  $('note').hidden = !note;
  Mark_fault(errors);
  const seconds = ((performance.now() - run.started) / 1000).toFixed(3);
  Show_status(how === 'exit' ? `exit status ${status} (${seconds} s)` : how, how !== 'exit' || status !== 0);
  $('run').disabled = false;
  $('stop').disabled = true;
  window.glorp_run = { how, status, output, errors, capped: Boolean(run.capped), seconds: Number(seconds) };
  if (how === 'exit') Trace(run.script, run.input);
}

// ---- the step view: the run again, traced ----
const steps = Step_view($, view);
let tracing = null;
window.glorp_steps = null;

// Traces a run of the script on the input, up to trace_bound steps (the
// worker is ended there), and shows its steps. The output of each step is
// what came on standard output before the next step's line.
function Trace(script, input) {
  if (tracing) tracing.terminate();
  window.glorp_steps = null;
  const decoder = new TextDecoder();
  const pieces = [];
  let text = '', count = 0, seen = 0, capped = false;
  const Done = (note) => {
    tracing.terminate();
    tracing = null;
    steps.Show(text, pieces, note);
  };
  tracing = Run_worker({ kind: 'trace', script, input, cap: output_cap }, (data) => {
    if (data.kind === 'output') pieces.push({ bytes: data.bytes, steps_before: count });
    else if (data.kind === 'capped') capped = true;
    else if (data.kind === 'errors') {
      text += decoder.decode(data.bytes, { stream: true });
      for (let end; (end = text.indexOf('\n', seen)) >= 0; seen = end + 1)
        if (text.slice(seen, end).includes('\t')) ++count;
      if (count > trace_bound) Done(capped ? 'The output is cut at 1 MiB.' : '');
    } else if (data.kind === 'exit') {
      if (count === 0 && data.status === 2 && text.includes('--trace'))
        Done('This glorp cannot trace a run (it has no --trace option): no steps to show.');
      else Done(capped ? 'The output is cut at 1 MiB.' : '');
    } else if (data.kind === 'failed') Done('The traced run failed: ' + data.message);
  });
}
// For the tests: the step view of a given trace and output.
window.glorp_show_trace = (text, output = '') =>
  steps.Show(text, output ? [{ bytes: new TextEncoder().encode(output), steps_before: Infinity }] : [], '');

function Run() {
  if (running) Finish('stopped');
  const run = { output: [], errors: [], started: performance.now(), worker: null,
    script: view.state.doc.toString(), input: $('input').value };
  running = run;
  window.glorp_run = null;
  if (tracing) { tracing.terminate(); tracing = null; }
  steps.Hide();
  window.glorp_steps = null;
  $('run').disabled = true;
  $('stop').disabled = false;
  $('output').textContent = '';
  Show_status('running…');
  run.worker = Run_worker({ kind: 'run', script: run.script, input: run.input, cap: output_cap },
    (data) => {
      if (running !== run) return;
      if (data.kind === 'output') run.output.push(data.bytes);
      else if (data.kind === 'errors') run.errors.push(data.bytes);
      else if (data.kind === 'capped') run.capped = true;
      else if (data.kind === 'exit') Finish('exit', data.status, run.capped ? `The output reached ${output_cap / 1048576} MiB: what the run printed after that is not shown.` : '');
      else if (data.kind === 'failed') Finish('failed: ' + data.message);
    });
}

$('run').onclick = Run;
$('stop').onclick = () => Finish('stopped');
$('share').onclick = () => {
  history.replaceState(null, '', Share_fragment(view.state.doc.toString(), $('input').value));
  Show_status('the link in the address bar holds the script and the input');
};
window.glorp_view = view;
