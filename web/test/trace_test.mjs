// The trace reader on a trace that glorp wrote, of every kind of effect:
// nested repeat blocks, whose stacks the reader rebuilds from the depths
// each marker's line gives, stores, reads, a passed-over word and an error.
import fs from 'node:fs';
import assert from 'node:assert/strict';
import { Read_trace, Trace_step } from '../src/trace.mjs';

const text = fs.readFileSync(new URL('trace_fixture.txt', import.meta.url), 'utf8');
const { steps, cut } = Read_trace(text);
assert.equal(steps.length, 25);
assert.equal(cut, false);
const Stacks = (i) => [steps[i].loops, steps[i].ignors];
assert.deepEqual(Stacks(1), [['2:1'], []]);
assert.deepEqual(Stacks(2), [['2:1', '2:9'], []]);
assert.equal(steps[5].back_to, '3:1');
assert.deepEqual(Stacks(5), [['2:1'], ['4:1']]);
assert.equal(steps[8].second_pass, true);
assert.deepEqual(Stacks(8), [['2:1'], []]);
assert.deepEqual(Stacks(9), [[], ['4:6']]);
assert.deepEqual(Stacks(10), [['2:9'], ['4:6']]);
assert.deepEqual(Stacks(13), [[], ['4:6', '4:1']]);
assert.deepEqual(Stacks(17), [[], []]);
// Each variable with the step that stored its value.
assert.deepEqual(steps[16].variables.get('x'), { type: 'int', value: '16', step: 15 });
assert.equal(steps[3].passed_over, true);
assert.deepEqual(steps[18].variables.get('s'), { type: 'str', value: '"a\\"b\\\\c"', step: 18 });
assert.deepEqual(steps[19].variables.get('s'), { type: 'str', value: '"Ada"', step: 19 });
assert.equal(steps[19].read, 'Ada');
assert.equal(steps[20].dropped, true);
assert.equal(steps[22].printed, true);
assert.equal(steps[24].prints_so_far, 1);
assert.equal(steps[24].error, 'Error in owo');
assert.deepEqual([steps[24].line, steps[24].column, steps[24].words], [7, 3, 'owo y']);
assert.equal(Trace_step('not a trace line'), null);
// A long text comes cut, with its length; the variable's value is that.
assert.deepEqual(Trace_step('1:16\ts * 40\ts = "abab"... (80 characters) (str)').store,
                 { name: 's', value: '"abab"... (80 characters)', type: 'str' });
// A marker whose depths disagree with the stacks rebuilt is no trace of a run.
assert.throws(() => Read_trace('1:1\t_Glorp_\topened; loops 2 ignors 0\n'), /2 and 0 deep, not 1 and 0/u);
// A bound of exactly the steps there are cuts nothing (the text ends in a line end).
assert.equal(Read_trace(text, 25).cut, false);
assert.deepEqual(Read_trace(text, 3), { steps: steps.slice(0, 3).map((s) => ({ ...s })), cut: true });
console.log('ok   the trace reader');
