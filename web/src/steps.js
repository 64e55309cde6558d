// The step view: the steps of a traced run (glorp --trace), moved through
// with a slider and Back/Next. At each step the statement's words are
// marked in the editor and panes show the variables, loops and ignors,
// and the output so far. A run is traced up to trace_bound steps.
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';
import { Read_trace, Trace_step } from './trace.mjs';
import { Words_of } from './words.js';

export const trace_bound = 10000;
const output_cap_mib = 1;

// The words of the step shown, marked; an edit of the script clears them.
const set_step = StateEffect.define();
export const step_field = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) if (e.is(set_step)) marks = e.value;
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The offset of LINE:COLUMN (from 1, columns in code points) in the text.
export function Offset_of(doc, line, column) {
  if (line < 1 || line > doc.lines) return null;
  const l = doc.line(line);
  let offset = l.from, count = 1;
  for (const ch of l.text) {
    if (count === column) return offset;
    offset += ch.length;
    ++count;
  }
  return count === column ? offset : null;
}

// The extents of the statement's words: as many words from its place on
// as the trace shows it with.
function Statement_words(doc, step) {
  const offset = Offset_of(doc, step.line, step.column);
  if (offset === null) return [];
  const count = Math.max(1, Words_of(step.words).length);
  const rest = doc.sliceString(offset, Math.min(doc.length, offset + 4096 * count));
  return Words_of(rest).slice(0, count).map((w) => ({ from: offset + w.from, to: offset + w.to }));
}

// Where the output stands after each step: the run's whole output walked
// along the steps, each taking what its statement writes. A print, a
// "_wow_", a "_Qo_" that sends the run back (its line of 3s) and an error
// each write one line; a read writes its prompt, the parenthesised word
// after the name or ">>>".
function Output_ends(all, steps) {
  const ends = [];
  let at = 0;
  const Line = () => { const end = all.indexOf('\n', at); at = end < 0 ? all.length : end + 1; };
  for (const step of steps) {
    if (step.printed || step.back_to || step.error || step.words === '_wow_') Line();
    else if (step.read !== undefined) {
      const words = Words_of(step.words).map((w) => w.text);
      const prompt = words.length === 3 && words[2].length >= 2 && words[2].startsWith('(') && words[2].endsWith(')')
        ? words[2].slice(1, -1) : '>>>';
      if (all.startsWith(prompt, at)) at += prompt.length;
    }
    ends.push(at);
  }
  return ends;
}

export function Concat(chunks) {
  const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const c of chunks) { all.set(c, at); at += c.length; }
  return all;
}

function Element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function Places(list, places) {
  list.textContent = '';
  if (places.length === 0) list.append(Element('li', '(empty)', 'empty'));
  for (const place of places) list.append(Element('li', place));
}

// The step view in the page's elements ($ finds them by id), on the
// editor view. Show(trace_text, output_chunks, note) fills it from a
// traced run and its output (chunks of bytes);
// Hide() hides it. What it shows is in window.glorp_steps, for the tests.
// Whole(index) gives the whole trace line of a step whose line was cut
// (a promise of its text, or of null).
export function Step_view($, view, Whole) {
  let steps = [], output = '', ends = [], at = 0, cut_steps = new Set();
  const Show_step = (index) => {
    at = Math.max(0, Math.min(steps.length - 1, index));
    const step = steps[at];
    $('step').value = String(at);
    $('back').disabled = at === 0;
    $('next').disabled = at === steps.length - 1;
    $('step-place').textContent = `step ${at + 1} of ${steps.length} · ${step.line}:${step.column}`;
    $('step-words').textContent = step.words;
    $('step-effect').textContent = step.effect;
    $('step-effect').className = step.error ? 'failed' : step.passed_over ? 'passed' : '';
    const rows = $('variables').querySelector('tbody');
    rows.textContent = '';
    for (const [name, v] of [...step.variables].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
      const row = Element('tr'), name_cell = Element('td', name);
      // A name or value cut here comes whole from the line of the step
      // that stored it.
      if (cut_steps.has(v.step)) {
        const button = Element('button', 'Whole', 'whole-row');
        button.title = 'runs the script again up to the step that stored it, for the whole name and value';
        button.setAttribute('aria-label', 'Whole value of the variable stored at step ' + (v.step + 1));
        button.onclick = () => Show_whole(v.step, button);
        name_cell.append(' ', button);
      }
      row.append(name_cell, Element('td', v.type), Element('td', v.value));
      rows.append(row);
    }
    if (step.variables.size === 0) {
      const row = Element('tr'), cell = Element('td', '(none yet)', 'empty');
      cell.colSpan = 3;
      row.append(cell);
      rows.append(row);
    }
    $('whole-value').hidden = !cut_steps.has(at);
    $('whole-text').hidden = true;
    $('whole-text').textContent = '';
    Places($('loops'), step.loops);
    Places($('ignors'), step.ignors);
    $('step-output').textContent = output.slice(0, ends[at]);
    const marks = Statement_words(view.state.doc, step)
      .map((w) => Decoration.mark({ class: step.error ? 'g-step g-step-error' : 'g-step' }).range(w.from, w.to));
    view.dispatch({ effects: set_step.of(Decoration.set(marks)),
      ...(marks.length ? { selection: { anchor: marks[0].from }, scrollIntoView: true } : {}) });
    window.glorp_steps = { count: steps.length, at, cut: $('steps').dataset.cut === 'true' };
  };
  // The whole line of step index, from the run traced again up to it, shown
  // under the step: a value stored as NAME = VALUE; a read with its line;
  // any other step as its words, then its effect.
  const Show_whole = async (index, button) => {
    const shown_at = at;
    button.disabled = true;
    const line = await Whole(index);
    button.disabled = false;
    if (shown_at !== at) return;
    // A line cut at the output cap ends before the value's type, or sooner.
    const cut = line !== null && new TextEncoder().encode(line).length >= (output_cap_mib << 20) - 3;
    const step = line === null || cut ? null : Trace_step(line);
    const fields = line === null ? [] : line.split('\t');
    const Stored = (s) => `${s.store.name} = ${s.store.value}`;
    let text;
    if (step && step.read !== undefined) text = `read "${step.read}"; ` + (step.store ? Stored(step) : 'dropped');
    else if (step && step.store) text = Stored(step);
    else if (step) text = `${step.words}\n${step.effect}`;
    else if (fields.length > 1) text = `${fields.slice(1).join('\n')}… (cut at ${output_cap_mib} MiB)`;
    else text = 'The whole value could not be found again.';
    $('whole-text').textContent = text;
    $('whole-text').hidden = false;
  };
  $('whole-value').onclick = () => Show_whole(at, $('whole-value'));
  $('step').oninput = () => Show_step(Number($('step').value));
  $('back').onclick = () => Show_step(at - 1);
  $('next').onclick = () => Show_step(at + 1);
  return {
    Show(trace_text, output_pieces, note, cut = new Set()) {
      cut_steps = cut;
      const read = Read_trace(trace_text, trace_bound);
      steps = read.steps;
      output = new TextDecoder().decode(Concat(output_pieces));
      ends = Output_ends(output, steps);
      $('steps').hidden = false;
      $('steps').dataset.cut = String(read.cut);
      const cut_note = read.cut ? `The run was traced for its first ${trace_bound} steps only.` : '';
      $('step-note').textContent = [note, cut_note].filter(Boolean).join(' ');
      $('step-note').hidden = $('step-note').textContent === '';
      $('step-pane').hidden = steps.length === 0;
      if (steps.length === 0) {
        window.glorp_steps = { count: 0, at: 0, cut: read.cut, note: $('step-note').textContent };
        view.dispatch({ effects: set_step.of(Decoration.none) });
        return;
      }
      $('step').max = String(steps.length - 1);
      Show_step(steps.length - 1);
    },
    Hide() {
      $('steps').hidden = true;
      view.dispatch({ effects: set_step.of(Decoration.none) });
    },
  };
}
