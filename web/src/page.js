// The playground page: the editor, the input, Run and Stop with the output
// shown as it comes, the exit status, --check findings as the editor's
// diagnostics and a Problems list, the step view of a traced run
// (steps.js), the examples, the share link, what is kept between visits
// (script, input, theme, font size). Every run is a fresh worker
// (worker.js, started ahead of the run) given glorp's module compiled once.
import { EditorView, basicSetup } from 'codemirror';
import { Prec, StateEffect, StateField } from '@codemirror/state';
import { Decoration, keymap } from '@codemirror/view';
import { linter, lintGutter } from '@codemirror/lint';
import { glorp_highlighting } from './highlight.js';
import { Step_view, step_field, trace_bound, Offset_of, Concat } from './steps.js';
import { Load_words, Words_of } from './words.js';
import { Share_fragment, From_fragment, share_limit } from './share.js';
import examples from 'glorp-examples';

export const output_cap = 1 << 20;
const $ = (id) => document.getElementById(id);
const default_name = 'main.glorp';
const first_example = 'hello';

// ---- what is kept between visits ----
const Kept = (key) => { try { return localStorage.getItem('glorp.' + key); } catch (e) { return null; } };
const Keep = (key, value) => { try { localStorage.setItem('glorp.' + key, value); } catch (e) { /* not kept */ } };

// ---- theme and font size ----
const themes = ['system', 'light', 'dark'];
function Set_theme(theme) {
  if (!themes.includes(theme)) theme = 'system';
  if (theme === 'system') delete document.documentElement.dataset.theme;
  else document.documentElement.dataset.theme = theme;
  $('theme').textContent = 'Theme: ' + theme;
  Keep('theme', theme);
}
Set_theme(Kept('theme') || 'system');
$('theme').onclick = () => Set_theme(themes[(themes.indexOf($('theme').textContent.slice(7)) + 1) % themes.length]);

let font_size = Math.min(28, Math.max(10, Number(Kept('font')) || 14));
function Set_font(size) {
  font_size = Math.min(28, Math.max(10, size));
  document.documentElement.style.setProperty('--code-size', font_size + 'px');
  Keep('font', String(font_size));
}
Set_font(font_size);
$('smaller').onclick = () => Set_font(font_size - 1);
$('larger').onclick = () => Set_font(font_size + 1);
if (/Mac|iPhone|iPad/.test(navigator.platform)) { $('mod-key').textContent = 'Cmd'; $('run').title = 'Cmd+Enter'; }

// ---- glorp's module, compiled once for every worker ----
// Fetched from the start (index.html preloads it), and compiled while it
// comes.
const glorp_module = WebAssembly.compileStreaming(fetch('glorp.wasm'));
// One worker is always started ahead, its scripts loaded, and each run
// takes it: a run waits for no download and no start-up, the first one on
// a slow link included. One that could not load its scripts (the link
// lost) is passed over.
function New_worker() {
  const worker = new Worker('worker.js');
  worker.addEventListener('error', () => { worker.failed = true; });
  return worker;
}
let spare_worker = New_worker();
function Take_worker() {
  const worker = spare_worker.failed ? New_worker() : spare_worker;
  spare_worker = New_worker();
  return worker;
}
// A worker ended while glorp runs goes on for up to two seconds, till the
// browser forces it: where the page is cross-origin isolated (the server's
// headers), a stop is also a flag that the worker reads at each write of
// the run, and that ends the run there.
function Run_worker(message, on_message) {
  const worker = Take_worker();
  const stop = self.crossOriginIsolated ? new Int32Array(new SharedArrayBuffer(4)) : null;
  const terminate = worker.terminate.bind(worker);
  worker.terminate = () => { if (stop) Atomics.store(stop, 0, 1); terminate(); };
  worker.onmessage = ({ data }) => on_message(data, worker);
  worker.onerror = (e) => on_message({ kind: 'failed', message: 'glorp\'s worker failed: ' + (e.message || 'it could not be loaded') }, worker);
  glorp_module.then((module) => worker.postMessage({ ...message, module, stop }),
    (e) => on_message({ kind: 'failed', message: 'glorp could not be loaded: ' + e.message }, worker));
  return worker;
}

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

// The extent of the word that starts at offset, as glorp cuts it.
function Word_at(doc, offset) {
  const first = Words_of(doc.sliceString(offset, Math.min(doc.length, offset + 4096)))[0];
  return { from: offset, to: offset + (first && first.from === 0 ? first.to : 0) };
}

// "PATH:LINE:COLUMN: MESSAGE" lines, as glorp's notes and --check write them.
export function Place_lines(text) {
  const places = [];
  for (const m of text.matchAll(/^[^\n:]*:(\d+):(\d+): (.*)$/gmu))
    places.push({ line: Number(m[1]), column: Number(m[2]), message: m[3] });
  return places;
}

// ---- --check findings while typing, and the Problems list ----
function Show_problems(diagnostics) {
  const list = $('problems');
  list.textContent = '';
  list.hidden = diagnostics.length === 0;
  for (const d of diagnostics) {
    const item = document.createElement('li'), button = document.createElement('button');
    button.className = d.severity;
    button.textContent = `${d.line}:${d.column} ${d.severity}: ${d.message}`;
    button.onclick = () => {
      view.dispatch({ selection: { anchor: Math.min(d.from, view.state.doc.length) }, scrollIntoView: true });
      view.focus();
    };
    item.append(button);
    list.append(item);
  }
}

const check_linter = linter((editor) => new Promise((resolve) => {
  const doc = editor.state.doc;
  const decoder = new TextDecoder();
  let text = '';
  Run_worker({ kind: 'check', script: doc.toString(), input: '', name: file_name }, (data, worker) => {
    if (data.kind === 'output') text += decoder.decode(data.bytes, { stream: true });
    if (data.kind !== 'exit' && data.kind !== 'failed') return;
    worker.terminate();
    const diagnostics = [];
    for (const place of Place_lines(text)) {
      const offset = Offset_of(doc, place.line, place.column);
      if (offset === null) continue;
      const word = Word_at(doc, offset);
      const severity = place.message.startsWith('error: ') ? 'error' : 'warning';
      diagnostics.push({ from: word.from, to: word.to, severity, line: place.line, column: place.column,
        message: place.message.replace(/^(error|warning): /, '') });
    }
    Show_problems(editor.state.doc === doc ? diagnostics : []);
    resolve(diagnostics);
  });
}), { delay: 400 });

// ---- the page ----
await Load_words('words.wasm');
let file_name = Kept('name') || default_name;
let example_name = Kept('example') || first_example;
// The input as a link gave it, byte for byte: a text box turns a lone CR
// into a line feed, so the box's text is used only once it was edited.
let exact_input = null;

const view = new EditorView({
  doc: '',
  extensions: [Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => { Run(); return true; } }])),
    basicSetup, glorp_highlighting, fault_field, step_field, lintGutter(), check_linter,
    EditorView.contentAttributes.of({ 'aria-label': 'Script' }),
    EditorView.updateListener.of((u) => { if (u.docChanged) Keep_soon(); })],
  parent: $('editor'),
});

function Input_text() {
  const box = $('input').value;
  return exact_input !== null && box === exact_input.replace(/\r\n?/g, '\n') ? exact_input : box;
}
function Load(script, input, name) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: script } });
  $('input').value = input;
  exact_input = input;
  file_name = name;
  $('file-name').textContent = name;
  Keep_now();
}
let keep_timer = null;
function Keep_now() {
  clearTimeout(keep_timer);
  keep_timer = null;
  Keep('script', view.state.doc.toString());
  Keep('input', Input_text());
  Keep('name', file_name);
  Keep('example', example_name);
}
function Keep_soon() { if (keep_timer === null) keep_timer = setTimeout(Keep_now, 300); }
$('input').addEventListener('input', Keep_soon);
addEventListener('pagehide', Keep_now);

function Example(name) { return examples[name] || { script: '', input: '' }; }
function Load_example(name) {
  example_name = name;
  Load(Example(name).script, Example(name).input, name + '.glorp');
}

// The fragment of a share link, loaded; a damaged one says so.
function Load_link() {
  const shared = From_fragment(location.hash);
  if (shared === null) return false;
  if (shared.error) {
    Show_status('This link is damaged (' + shared.error + '): it holds no script.', true);
    return false;
  }
  Load(shared.script, shared.input, shared.name || default_name);
  Show_status('Loaded the script and input of the link.');
  return true;
}
if (!Load_link()) {
  const script = Kept('script');
  if (script !== null) Load(script, Kept('input') || '', file_name);
  else Load_example(example_name);
}
addEventListener('hashchange', () => { if (location.hash !== last_shared) Load_link(); });

for (const name of Object.keys(examples).sort()) {
  const option = document.createElement('option');
  option.value = option.textContent = name;
  $('examples').append(option);
}
$('examples').onchange = () => { if (examples[$('examples').value]) Load_example($('examples').value); };
$('reset').onclick = () => {
  Load_example(example_name);
  Show_status(`The ${example_name} example, as it was.`);
};

// ---- the share link ----
let last_shared = null, download_url = null;
$('share').onclick = async () => {
  const script = view.state.doc.toString();
  const fragment = Share_fragment(script, Input_text(), file_name);
  $('download').hidden = true;
  if (download_url) URL.revokeObjectURL(download_url);
  if (location.href.length - location.hash.length + fragment.length > share_limit) {
    download_url = URL.createObjectURL(new Blob([script], { type: 'text/plain' }));
    $('download').href = download_url;
    $('download').download = file_name;
    $('download').hidden = false;
    Show_share(`The script is too big for a link (${script.length} characters): download it instead.`);
    return;
  }
  last_shared = fragment;
  history.replaceState(null, '', fragment);
  try {
    await navigator.clipboard.writeText(location.href);
    Show_share('Link copied: it holds the script and the input.');
  } catch (e) {
    Show_share('The link in the address bar holds the script and the input (copying it was refused).');
  }
};
function Show_share(text) {
  $('share-text').textContent = text;
  $('share-note').hidden = false;
}

// ---- running ----
// What the last run gave, for the tests: the bytes of standard output,
// of standard error, and how it ended.
window.glorp_run = null;
let running = null, last_run = null;

function Show_status(text, failed) {
  $('status').textContent = text;
  $('status').className = failed ? 'failed' : '';
}

// The whole output of a run, with its error line marked: a run that ends
// with status 1 ends with its error line.
function Show_output(bytes, status) {
  const text = new TextDecoder().decode(bytes);
  const pane = $('output');
  pane.textContent = '';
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
  if (offset === null) {
    // An editor's update lays out the whole page, a long output included:
    // none when there is no mark to take away.
    if (view.state.field(fault_field).size > 0) view.dispatch({ effects: set_fault.of(Decoration.none) });
    return;
  }
  const word = Word_at(doc, offset);
  const mark = Decoration.mark({ class: 'g-fault', attributes: { title: place.message } });
  view.dispatch({ effects: set_fault.of(Decoration.set([mark.range(word.from, word.to)])),
    selection: { anchor: word.from }, scrollIntoView: true });
}

const cap_note = `The output reached ${output_cap / 1048576} MiB: what the run printed after that is not shown.`;
// The page's glorp has less memory than glorp's own limits need.
const memory_note = 'The page\'s glorp has at most 2 GiB of memory: a run that native glorp ends at one of its limits ' +
  '(as "result is too large") may run out of memory here first.';
function Finish(how, status) {
  const run = running;
  if (!run) return;
  running = null;
  run.worker.terminate();
  clearInterval(run.clock);
  clearTimeout(run.flush_timer);
  const output = Concat(run.output), errors = new TextDecoder().decode(Concat(run.errors));
  Show_output(output, status);
  $('errors').textContent = errors;
  $('errors').hidden = errors === '';
  const last_line = new TextDecoder().decode(output.subarray(Math.max(0, output.length - 200))).trimEnd().split('\n').pop();
  const note = run.capped ? cap_note : status === 1 && / not enough memory$/.test(last_line) ? memory_note : '';
  $('note').textContent = note;
  $('note').hidden = !note;
  Mark_fault(errors);
  const seconds = ((performance.now() - run.started) / 1000).toFixed(3);
  Show_status(how === 'exit' ? `exit status ${status} (${seconds} s)` : how, how !== 'exit' || status !== 0);
  $('run').disabled = false;
  $('stop').disabled = true;
  $('show-steps').disabled = how !== 'exit';
  last_run = how === 'exit' ? run : null;
  window.glorp_run = { how, status, output, errors, capped: Boolean(run.capped), seconds: Number(seconds) };
}

// Output as it comes, shown at most every 50 ms.
function Show_more(run) {
  run.flush_timer = null;
  const pane = $('output');
  let text = '';
  for (; run.shown < run.output.length; ++run.shown) text += run.decoder.decode(run.output[run.shown], { stream: true });
  if (text) {
    pane.append(text);
    pane.scrollTop = pane.scrollHeight;
  }
}

function Run() {
  if (running) Finish('stopped');
  const run = { output: [], errors: [], shown: 0, decoder: new TextDecoder(), flush_timer: null,
    started: performance.now(), worker: null, script: view.state.doc.toString(), input: Input_text(), name: file_name };
  running = run;
  last_run = null;
  window.glorp_run = null;
  if (tracing) { tracing.terminate(); tracing = null; }
  steps.Hide();
  window.glorp_steps = null;
  $('run').disabled = true;
  $('stop').disabled = false;
  $('show-steps').disabled = true;
  $('output').textContent = '';
  $('errors').hidden = $('note').hidden = true;
  Show_status('running… 0.0 s');
  run.clock = setInterval(() => Show_status(`running… ${((performance.now() - run.started) / 1000).toFixed(1)} s`), 100);
  run.worker = Run_worker({ kind: 'run', script: run.script, input: run.input, name: run.name, cap: output_cap },
    (data) => {
      if (running !== run) return;
      if (data.kind === 'output') {
        run.output.push(data.bytes);
        if (run.flush_timer === null) run.flush_timer = setTimeout(() => Show_more(run), 50);
      } else if (data.kind === 'errors') run.errors.push(data.bytes);
      else if (data.kind === 'capped') run.capped = true;
      else if (data.kind === 'exit') Finish('exit', data.status);
      else if (data.kind === 'failed') Finish('failed: ' + data.message);
    });
}

$('run').onclick = Run;
$('stop').onclick = () => Finish('stopped');
$('clear').onclick = () => {
  $('output').textContent = '';
  $('errors').hidden = $('note').hidden = $('share-note').hidden = true;
  if (!running) Show_status('');
};
addEventListener('keydown', (e) => {
  if (e.key === 'Escape' && running) { Finish('stopped'); e.preventDefault(); }
});

// ---- the step view: the last run again, traced, when asked for ----
const steps = Step_view($, view, (index) => Whole_line(index));
let tracing = null, traced_run = null;
window.glorp_steps = null;

// Traces a run of the script on the input, up to trace_bound steps (the
// worker is ended there), and shows its steps with the output so far.
function Trace(run) {
  if (tracing) tracing.terminate();
  traced_run = run;
  window.glorp_steps = null;
  const decoder = new TextDecoder();
  const pieces = [];
  let text = '', count = 0, seen = 0, capped = false, cut_steps = [];
  const Done = (note) => {
    tracing.terminate();
    tracing = null;
    steps.Show(text, pieces, note, new Set(cut_steps));
  };
  $('steps').hidden = false;
  $('step-note').textContent = 'Tracing the run…';
  $('step-note').hidden = false;
  $('step-pane').hidden = true;
  tracing = Run_worker({ kind: 'trace', script: run.script, input: run.input, name: run.name, cap: output_cap }, (data) => {
    if (data.kind === 'output') pieces.push(data.bytes);
    else if (data.kind === 'cut_steps') cut_steps = data.steps;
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
$('show-steps').onclick = () => { if (last_run) Trace(last_run); };

// The whole line of one step, from the run traced again up to it (cut at
// the output cap): for a value that the step view shows as a preview.
function Whole_line(index) {
  const run = traced_run;
  return new Promise((resolve) => {
    if (!run) { resolve(null); return; }
    const worker = Run_worker({ kind: 'trace', script: run.script, input: run.input, name: run.name, cap: output_cap, whole: index },
      (data) => {
        if (data.kind === 'whole') { worker.terminate(); resolve(new TextDecoder().decode(data.bytes)); }
        else if (data.kind === 'exit' || data.kind === 'failed') { worker.terminate(); resolve(null); }
      });
  });
}
// For the tests: the step view of a given trace and output.
window.glorp_show_trace = (text, output = '') =>
  steps.Show(text, [new TextEncoder().encode(output)], '');

window.glorp_view = view;
