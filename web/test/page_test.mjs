// The page in Debian's Chromium (playwright-core, no browser of its own),
// served on loopback: every example byte-identical to its .out file (the
// native binary's output, which the native tests check); an error line
// and its word marked; a --check finding while typing; Stop of a loop of
// 2^40 passes within a second, then a new run; the output cap; the step
// view (on a hand-made trace, and on a traced run once glorp has
// --trace); the share link's round trip. Keeps a screenshot of the page. Usage:
// node test/page_test.mjs PAGE_FOLDER
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { spawnSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { Serve } from '../serve.mjs';

const page_dir = process.argv[2];
const examples_dir = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'examples');
const screenshot = process.env.SCREENSHOT || path.join(page_dir, 'screenshot.png');

const server = await Serve(page_dir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
let failures = 0;
async function Case(name, body) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 720 } });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => { if (!r.url().startsWith(url)) requests.push(r.url()); });
  const started = Date.now();
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.glorp_view);
    await body(page);
    if (requests.length) throw new Error('requests off the page\'s server: ' + requests.join(' '));
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    ++failures;
    console.log(`FAIL ${name}: ${e.stack || e}`);
  }
  await context.close();
}
function Expect(condition, what) { if (!condition) throw new Error(what); }

async function Set_script(page, script, input = '') {
  await page.evaluate(([s, i]) => {
    const v = window.glorp_view;
    v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: s } });
    document.getElementById('input').value = i;
  }, [script, input]);
}
async function Run(page, timeout = 60000) {
  await page.click('#run');
  await page.waitForFunction(() => window.glorp_run, null, { timeout });
  return page.evaluate(() => ({ ...window.glorp_run, output: Array.from(window.glorp_run.output) }));
}
const Text = (bytes) => Buffer.from(bytes).toString('utf8');

for (const file of fs.readdirSync(examples_dir).filter((f) => f.endsWith('.glorp')).sort()) {
  const name = file.slice(0, -6);
  await Case(`example ${name} prints its .out file`, async (page) => {
    await page.selectOption('#examples', name);
    const run = await Run(page);
    const expected = fs.readFileSync(path.join(examples_dir, name + '.out'));
    Expect(Buffer.from(run.output).equals(expected), `output ${JSON.stringify(Text(run.output))}`);
    const status = expected.toString().trimEnd().split('\n').pop().includes('Error in ') ? 1 : 0;
    Expect(run.status === status, `status ${run.status}`);
  });
}

await Case('an error line is highlighted and its word marked with the cause', async (page) => {
  await Set_script(page, '_yan_ x = 5\nowo x\nowo y\nowo x\n');
  const run = await Run(page);
  Expect(Text(run.output) === 'File directory: 5\nError in owo\n', `output ${JSON.stringify(Text(run.output))}`);
  Expect(run.status === 1, `status ${run.status}`);
  Expect(await page.textContent('#output .error-line') === 'Error in owo', 'no highlighted error line');
  // The note names the word at fault: y, the word that is no variable.
  const fault = page.locator('.cm-content .g-fault');
  Expect(await fault.textContent() === 'y', 'the word at fault is not marked');
  Expect((await fault.getAttribute('title') || '').length > 0, 'the mark has no cause');
  Expect(await page.textContent('#status') === `exit status 1 (${run.seconds.toFixed(3)} s)`, 'status line');
});

await Case('a --check finding shows while typing', async (page) => {
  await page.click('.cm-content');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('owo y');
  await page.waitForSelector('.cm-lintRange', { timeout: 10000 });
  // The check places an error at the statement where the run ends.
  const text = await page.evaluate(() => document.querySelector('.cm-lintRange').textContent);
  Expect(text === 'owo', `marked ${JSON.stringify(text)}`);
});

await Case('Stop ends a loop of 2^40 passes within a second, then a new run works', async (page) => {
  await Set_script(page, '_yan_ x = 0\n' + '_Glorp_ '.repeat(40) + '\nx + 1\n' + '_Qo_ '.repeat(40) + '\nowo x\n');
  await page.click('#run');
  await page.waitForTimeout(500);
  const started = Date.now();
  await page.click('#stop');
  await page.waitForFunction(() => window.glorp_run && window.glorp_run.how === 'stopped', null, { timeout: 1000 });
  Expect(Date.now() - started < 1000, 'Stop took a second or more');
  await Set_script(page, 'owo (again)\n');
  const run = await Run(page);
  Expect(Text(run.output) === 'File directory: again\n' && run.status === 0, 'the run after Stop');
});

await Case('output past 1 MiB is cut there with a note', async (page) => {
  // 2^17 passes of 15 + 27 bytes: over 5 MiB.
  await Set_script(page, '_shyan_ s = abcdefghijklmnopqrstuvwxyz\n' + '_Glorp_ '.repeat(17) + '\nowo s\n' + '_Qo_ '.repeat(17) + '\nowo (end)\n');
  const run = await Run(page);
  Expect(run.how === 'exit' && run.status === 0 && run.capped, `ended ${run.how} ${run.status}`);
  Expect(run.output.length === 1 << 20, `${run.output.length} bytes`);
  Expect(await page.isVisible('#note'), 'no note');
});

// The step view's panes at the step shown: the editor's marked words,
// the variables as name, type, value, the stacks, the output so far.
async function Step_state(page) {
  return page.evaluate(() => ({
    steps: window.glorp_steps,
    marked: [...document.querySelectorAll('.cm-content .g-step')].map((e) => e.textContent),
    error_marked: document.querySelectorAll('.cm-content .g-step-error').length > 0,
    variables: [...document.querySelectorAll('#variables tbody tr')].map((r) => [...r.cells].map((c) => c.textContent).join(' ')),
    loops: [...document.querySelectorAll('#loops li:not(.empty)')].map((e) => e.textContent),
    ignors: [...document.querySelectorAll('#ignors li:not(.empty)')].map((e) => e.textContent),
    output: document.getElementById('step-output').textContent,
    place: document.getElementById('step-place').textContent,
  }));
}
async function Go_to_step(page, index) {
  await page.evaluate((i) => { const s = document.getElementById('step'); s.value = String(i); s.dispatchEvent(new Event('input')); }, index);
}

await Case('the step view shows each step of a hand-made trace', async (page) => {
  // The script that the trace of trace_fixture.txt ran, word for word at its places.
  await Set_script(page, '_yan_ x = 1 _Glorp_\nx * 2\n_Qo_\n_shyan_ s = abc uwu s\nuwu n owo x\nx owo y\n');
  const trace = fs.readFileSync(new URL('trace_fixture.txt', import.meta.url), 'utf8');
  await page.evaluate((t) => window.glorp_show_trace(t, '4\n'), trace);
  let state = await Step_state(page);
  Expect(state.steps.count === 12 && state.steps.at === 11, `at ${JSON.stringify(state.steps)}`);
  Expect(state.place === 'step 12 of 12 · 6:3', `place ${state.place}`);
  Expect(state.marked.join(' ') === 'owo y' && state.error_marked, `marked ${state.marked}`);
  Expect(state.variables.join('|') === 's str "Ada"|x int 4', `variables ${state.variables}`);
  Expect(state.output === '4\n', `output ${JSON.stringify(state.output)}`);
  await Go_to_step(page, 1);
  state = await Step_state(page);
  Expect(state.marked.join(' ') === '_Glorp_' && state.loops.join() === '1:13' && state.ignors.length === 0, `step 2 ${JSON.stringify(state)}`);
  Expect(state.variables.join('|') === 'x int 1' && state.output === '', `step 2 ${JSON.stringify(state)}`);
  await page.click('#next');
  await page.click('#next');
  state = await Step_state(page);
  Expect(state.marked.join() === '_Qo_' && state.loops.length === 0 && state.ignors.join() === '3:1', `step 4 ${JSON.stringify(state)}`);
  await page.click('#back');
  state = await Step_state(page);
  Expect(state.steps.at === 2 && state.marked.join(' ') === 'x * 2', `back ${JSON.stringify(state)}`);
  await Go_to_step(page, 0);
  Expect(await page.isDisabled('#back') && !(await page.isDisabled('#next')), 'Back and Next at the first step');
});

// Whether the glorp under test traces a run: a first step's line on
// standard error of `glorp --trace PATH`.
function Trace_refusal() {
  const script = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'glorp-trace-')), 'x.glorp');
  fs.writeFileSync(script, '_yan_ x = 1\n');
  const run = spawnSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'glorp-node'), ['--trace', script],
    { env: { ...process.env, GLORP_WASM_DIR: page_dir }, input: '', encoding: 'utf8' });
  fs.rmSync(path.dirname(script), { recursive: true });
  return /^\d+:\d+\t/m.test(run.stderr) ? '' : `glorp --trace exits ${run.status}, writing ${JSON.stringify(run.stderr.trim())}`;
}
const refusal = Trace_refusal();
if (refusal) {
  console.log(`skip the step view on the loop example: this glorp has no --trace yet (${refusal})`);
  await Case('the step view says why a glorp without --trace has no steps', async (page) => {
    await Set_script(page, 'owo (hi)\n');
    await Run(page);
    await page.waitForFunction(() => window.glorp_steps, null, { timeout: 10000 });
    const note = await page.textContent('#step-note');
    Expect(note.includes('--trace') && await page.isHidden('#step-pane'), `note ${note}`);
  });
} else {
  await Case('the step view on the loop example: x = 16 at the last step, the stacks at a marker', async (page) => {
    await Set_script(page, '_yan_ x = 1\n_Glorp_ _Glorp_\n  x * 2\n_Qo_ _Qo_\nowo x\n');
    const run = await Run(page);
    Expect(Text(run.output) === 'File directory: ' + '33333333333333\n'.repeat(3) + '16\n',
           `output ${JSON.stringify(Text(run.output))}`);
    await page.waitForFunction(() => window.glorp_steps, null, { timeout: 10000 });
    let state = await Step_state(page);
    Expect(state.steps.count > 8 && !state.steps.cut, `steps ${JSON.stringify(state.steps)}`);
    Expect(state.variables.join('|') === 'x int 16', `variables at the last step ${state.variables}`);
    Expect(state.marked.join(' ') === 'owo x' && state.output.endsWith('16\n'), `last step ${JSON.stringify(state)}`);
    const index = await page.evaluate(() => [...Array(window.glorp_steps.count).keys()]);
    for (const i of index) {
      await Go_to_step(page, i);
      state = await Step_state(page);
      if (state.marked[0] === '_Glorp_') break;
    }
    Expect(state.marked.join() === '_Glorp_' && state.loops.length > 0, `at the first marker ${JSON.stringify(state)}`);
    // A declared int holds its value word as a text until it is computed.
    Expect(state.variables.join('|') === 'x int "1"', `at the first marker ${state.variables}`);
  });
  await Case('a long run is traced up to the bound, with a note', async (page) => {
    await Set_script(page, '_yan_ x = 0\n' + '_Glorp_ '.repeat(20) + '\nx + 1\n' + '_Qo_ '.repeat(20) + '\nowo x\n');
    await Run(page);
    await page.waitForFunction(() => window.glorp_steps, null, { timeout: 30000 });
    const state = await Step_state(page);
    Expect(state.steps.cut && state.steps.count === 10000, `steps ${JSON.stringify(state.steps)}`);
    Expect((await page.textContent('#step-note')).includes('first 10000 steps'), 'no note of the bound');
  });
}

await Case('the share link holds script and input', async (page) => {
  const script = '_shyan_ s = x uwu s (Name:) owo (Hello) owo s\n# ünïcode\n';
  await Set_script(page, script, 'Ada\n');
  await page.click('#share');
  const link = page.url();
  Expect(link.includes('#s='), `link ${link}`);
  const other = await page.context().newPage();
  await other.goto(link);
  await other.waitForFunction(() => window.glorp_view);
  const back = await other.evaluate(() => [window.glorp_view.state.doc.toString(), document.getElementById('input').value]);
  Expect(back[0] === script && back[1] === 'Ada\n', `got ${JSON.stringify(back)}`);
  await other.close();
});

await Case('screenshot', async (page) => {
  await page.selectOption('#examples', 'greeting');
  await Run(page);
  // With the step view at a step of the run, where --trace is there.
  if (!refusal) {
    await page.waitForSelector('#steps:not([hidden])', { timeout: 10000 });
    await Go_to_step(page, 6);
  }
  await page.screenshot({ path: screenshot, fullPage: true });
});

// Timings (shown, not checked: speed is measured by bench/, not by tests).
if (process.env.PLAYGROUND_TIMINGS) {
  const scripts = {
    'power of about 2^20 digits (3^(2^21), printed)': '_yan_ x = 3\n' + 'x * x\n'.repeat(21) + 'owo x\n',
    'counter loop (2^26 x + 1)': '_yan_ x = 0\n' + '_Glorp_ '.repeat(26) + '\nx + 1\n' + '_Qo_ '.repeat(26) + '\nowo x\n',
  };
  await Case('timings', async (page) => {
    for (const [name, script] of Object.entries(scripts)) {
      await Set_script(page, script);
      const times = [];
      let run;
      for (let i = 0; i < 3; ++i) {
        run = await Run(page, 300000);
        times.push(run.seconds);
      }
      console.log(`     ${name}: ${times.join(' s, ')} s in the page (3 runs), ${run.output.length} bytes`);
      fs.writeFileSync(path.join(page_dir, name.split(' ')[0] + '.glorp'), script);
    }
  });
}

await browser.close();
server.close();
process.exit(failures ? 1 : 0);
