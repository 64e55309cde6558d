// The trace reader on a hand-made trace of every kind of effect.
import fs from 'node:fs';
import assert from 'node:assert/strict';
import { Read_trace, Trace_step } from '../src/trace.mjs';

const text = fs.readFileSync(new URL('trace_fixture.txt', import.meta.url), 'utf8');
const { steps, cut } = Read_trace(text);
assert.equal(steps.length, 12);
assert.equal(cut, false);
assert.deepEqual([steps[1].loops, steps[1].ignors], [['1:13'], []]);
assert.equal(steps[3].back_to, '1:13');
assert.deepEqual(steps[3].ignors, ['3:1']);
assert.deepEqual(steps[4].variables.get('x'), { type: 'int', value: '4' });
assert.equal(steps[5].passed_over, true);
assert.deepEqual(steps[6].variables.get('s'), { type: 'str', value: '"a\\"b\\\\c"' });
assert.equal(steps[7].read, 'Ada');
assert.equal(steps[8].dropped, true);
assert.equal(steps[9].printed, true);
assert.equal(steps[11].prints_so_far, 1);
assert.equal(steps[11].error, 'Error in owo');
assert.deepEqual([steps[11].line, steps[11].column, steps[11].words], [6, 3, 'owo y']);
assert.equal(Trace_step('not a trace line'), null);
// A bound of exactly the steps there are cuts nothing (the text ends in a line end).
assert.equal(Read_trace(text, 12).cut, false);
assert.deepEqual(Read_trace(text, 3), { steps: steps.slice(0, 3).map((s) => ({ ...s })), cut: true });
console.log('ok   the trace reader');
