// Reads the trace that `glorp --trace PATH` writes, one line per statement
// run: LINE:COL <tab> WORDS <tab> EFFECT. Each step gives the state after
// it: the variables (name, type, value), loops and ignors, and the output
// so far (how many print statements ran). For the step view.
//
// The repeat markers' lines give the depths of the two stacks after them
// ("opened; loops 2 ignors 0"), not the stacks: a "_Glorp_" pushes its
// own place on loops, a "_Qo_" that sends back pops loops and pushes its
// own place on ignors, and a "_Qo_" passed over pops ignors. The stacks
// are rebuilt here from the first line on, and each marker's depths are
// checked against them.

const store = /^(\S+) = (.*) \((int|str|arr)\)$/u;
const depths = /loops (\d+) ignors (\d+)$/u;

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
  const d = depths.exec(effect);
  if (d) {
    step.depths = { loops: Number(d[1]), ignors: Number(d[2]) };
    if (effect.startsWith('opened;')) step.opened = true;
    if (effect.startsWith('passed over (second pass);')) step.second_pass = true;
  }
  const back = /^back to (\d+:\d+|end);/u.exec(effect);
  if (back) step.back_to = back[1];
  return step;
}

// The stacks after a marker's step, from those before it.
function Stacks_after(step, stacks) {
  const place = `${step.line}:${step.column}`;
  const loops = [...stacks.loops], ignors = [...stacks.ignors];
  if (step.opened) loops.push(place);
  else if (step.back_to !== undefined) {
    loops.pop();
    ignors.push(place);
  } else if (step.second_pass) ignors.pop();
  if (loops.length !== step.depths.loops || ignors.length !== step.depths.ignors)
    throw new Error(`the trace's stacks at ${place} are ${step.depths.loops} and ${step.depths.ignors} deep, ` +
                    `not ${loops.length} and ${ignors.length}`);
  return { loops, ignors };
}

// Every step with the state after it: variables by name (each with the
// index of the step that stored its value), the stacks, the count of print
// statements run.
export function Read_trace(text, bound = Infinity) {
  const steps = [];
  const variables = new Map();
  let stacks = { loops: [], ignors: [] }, printed = 0;
  const lines = text.split('\n');
  for (const line of lines) {
    const step = Trace_step(line);
    if (!step) continue;
    if (steps.length >= bound) return { steps, cut: true };
    if (step.store) variables.set(step.store.name, { type: step.store.type, value: step.store.value, step: steps.length });
    if (step.depths) stacks = Stacks_after(step, stacks);
    if (step.printed) ++printed;
    steps.push({ ...step, variables: new Map(variables), loops: stacks.loops, ignors: stacks.ignors, prints_so_far: printed });
  }
  return { steps, cut: false };
}
