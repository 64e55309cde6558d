// Reads the trace that `glorp --trace PATH` writes, one line per statement
// run: LINE:COL <tab> WORDS <tab> EFFECT. Each step gives the state after
// it: the variables (name, type, value), loops and ignors, and the output
// so far (how many print statements ran). For the step view.

const store = /^(\S+) = (.*) \((int|str|arr)\)$/u;
const stacks = /loops \[([^\]]*)\] ignors \[([^\]]*)\]$/u;
const Places = (text) => text.trim() === '' ? [] : text.trim().split(/\s+/u);

// One step from a line, or null for a line not of the trace's form.
export function Trace_step(line) {
  const fields = line.split('\t');
  if (fields.length < 3) return null;
  const place = /^(\d+):(\d+)$/u.exec(fields[0]);
  if (!place) return null;
  const step = { line: Number(place[1]), column: Number(place[2]), words: fields[1], effect: fields.slice(2).join('\t') };
  let effect = step.effect;
  const read = /^read "((?:[^"\\]|\\.)*)"; (.*)$/u.exec(effect);
  if (read) {
    step.read = read[1].replace(/\\(.)/gu, '$1');
    effect = read[2];
  }
  const s = store.exec(effect);
  if (s) step.store = { name: s[1], value: s[2], type: s[3] };
  if (effect === 'printed') step.printed = true;
  if (effect === 'dropped') step.dropped = true;
  if (effect.startsWith('error: ')) step.error = effect.slice(7);
  if (effect.startsWith('passed over')) step.passed_over = true;
  const back = /^back to (\d+:\d+);/u.exec(effect);
  if (back) step.back_to = back[1];
  const k = stacks.exec(effect);
  if (k) step.stacks = { loops: Places(k[1]), ignors: Places(k[2]) };
  return step;
}

// Every step with the state after it: variables by name, the stacks as
// last reported, the count of print statements run.
export function Read_trace(text, bound = Infinity) {
  const steps = [];
  const variables = new Map();
  let state_stacks = { loops: [], ignors: [] }, printed = 0;
  const lines = text.split('\n');
  for (const line of lines) {
    const step = Trace_step(line);
    if (!step) continue;
    if (steps.length >= bound) return { steps, cut: true };
    if (step.store) variables.set(step.store.name, { type: step.store.type, value: step.store.value });
    if (step.stacks) state_stacks = step.stacks;
    if (step.printed) ++printed;
    steps.push({ ...step, variables: new Map(variables), loops: state_stacks.loops, ignors: state_stacks.ignors, prints_so_far: printed });
  }
  return { steps, cut: false };
}
