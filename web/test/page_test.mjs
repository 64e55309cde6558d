// The page in Debian's Chromium (playwright-core, no browser of its own),
// served by serve.mjs on loopback, desktop (1280x800) and phone (390x844,
// 360x740), light and dark. Each case fails on a console error, a
// content-security-policy violation, or a request off the page's server.
// Usage: node test/page_test.mjs PAGE_FOLDER (CHROMIUM= names the browser,
// else chromium on PATH; SCREENSHOTS= a folder for the README's pictures).
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import http from 'node:http';
import net from 'node:net';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { Serve } from '../serve.mjs';
import { Read_trace } from '../src/trace.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const page_dir = process.argv[2];
const examples_dir = path.join(here, '..', '..', 'examples');
const shots = process.env.SCREENSHOTS || '';
const filter = process.env.CASES ? new RegExp(process.env.CASES) : null;

function Chromium_path() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser'])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (CHROMIUM= names one)');
}

const server = await Serve(page_dir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
// Playwright gives every launch a fresh --user-data-dir of its own.
const browser = await chromium.launch({
  executablePath: Chromium_path(),
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
const desktop = { width: 1280, height: 800 }, phone = { width: 390, height: 844 }, small_phone = { width: 360, height: 740 };
let failures = 0;
async function Case(name, body, options = {}) {
  if (filter && !filter.test(name)) return;
  const context = await browser.newContext({ viewport: options.viewport || desktop, colorScheme: options.scheme || 'light' });
  if (options.clipboard) await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  const page = await context.newPage();
  const problems = [];
  page.on('request', (r) => { if (!r.url().startsWith(url) && !r.url().startsWith('blob:')) problems.push('request off the server: ' + r.url()); });
  page.on('console', (m) => {
    if (m.type() === 'error' && !(options.expected_error && options.expected_error.test(m.text()))) problems.push('console: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  await page.addInitScript(() => document.addEventListener('securitypolicyviolation',
    (e) => console.error('policy violation: ' + e.violatedDirective + ' ' + e.blockedURI)));
  const started = Date.now();
  try {
    await page.goto(url + (options.hash || ''));
    await page.waitForFunction(() => window.glorp_view);
    await body(page, context);
    if (problems.length) throw new Error(problems.join('\n'));
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    ++failures;
    console.log(`FAIL ${name}: ${e.stack || e}`);
  }
  await context.close();
}
function Expect(condition, what) { if (!condition) throw new Error(what); }
const Text = (bytes) => Buffer.from(bytes).toString('utf8');

async function Set_script(page, script, input = '') {
  await page.evaluate(([s, i]) => {
    const v = window.glorp_view;
    v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: s } });
    document.getElementById('input').value = i;
  }, [script, input]);
}
async function Run(page, timeout = 60000) {
  await page.click('#run');
  return Run_result(page, timeout);
}
async function Run_result(page, timeout = 60000) {
  await page.waitForFunction(() => window.glorp_run, null, { timeout });
  return page.evaluate(() => ({ ...window.glorp_run, output: Array.from(window.glorp_run.output) }));
}
async function Open_steps(page, timeout = 30000) {
  await page.click('#show-steps');
  await page.waitForFunction(() => window.glorp_steps, null, { timeout });
}
const Document = (page) => page.evaluate(() => window.glorp_view.state.doc.toString());

// The native glorp's trace of a script, read as the page reads it.
function Native_trace(script, input = '') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glorp-page-'));
  fs.writeFileSync(path.join(dir, 'main.glorp'), script);
  const run = spawnSync(native, ['--trace', 'main.glorp'], { cwd: dir, input, encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true });
  return Read_trace(run.stderr);
}
const native = process.env.GLORP_NATIVE || path.join(here, '..', '..', 'build', 'glorp');

// axe-core in the page (evaluated, so the page's policy does not stand in
// its way): the serious and critical violations.
const axe_source = fs.readFileSync(path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
async function Axe(page) {
  await page.evaluate(axe_source);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// ---- runs ----
for (const file of fs.readdirSync(examples_dir).filter((f) => f.endsWith('.glorp')).sort()) {
  const name = file.slice(0, -6);
  await Case(`example ${name} prints its .out file, run as glorp ${name}.glorp (no path prompt)`, async (page) => {
    await page.selectOption('#examples', name);
    const run = await Run(page);
    const expected = fs.readFileSync(path.join(examples_dir, name + '.out')).toString('utf8').replace(/^File directory: /, '');
    Expect(Text(run.output) === expected, `output ${JSON.stringify(Text(run.output))}`);
    const status = expected.trimEnd().split('\n').pop().includes('Error in ') ? 1 : 0;
    Expect(run.status === status, `status ${run.status}`);
  });
}

await Case('the first run needs no request: glorp\'s module and a worker are ready once the page has loaded', async (page) => {
  const fetched = [];
  page.on('request', (r) => fetched.push(r.url().slice(url.length)));
  await page.waitForLoadState('networkidle');
  // What the page asked for while it loaded: the worker in one file, the
  // modules from the page's head.
  Expect(!fetched.some((f) => /^(glorp|run_glorp)\.js$/.test(f)), `fetched ${fetched.join(' ')}`);
  const head = await page.evaluate(() => [...document.querySelectorAll('link[rel=preload]')].map((l) => l.getAttribute('href')));
  Expect(head.includes('glorp.wasm') && head.includes('words.wasm'), `preloaded ${head.join(' ')}`);
  // From here on the server answers nothing: the run still runs.
  await page.route('**/*', (route) => route.abort());
  const run = await Run(page);
  Expect(run.how === 'exit' && run.status === 0 && Text(run.output) === 'Hello,\nworld!\n', `${run.how} ${JSON.stringify(Text(run.output))}`);
}, { expected_error: /net::ERR_FAILED|Failed to load resource/ });

await Case('an error line is highlighted, its word marked with the cause, the note naming the file shown', async (page) => {
  await Set_script(page, '_yan_ x = 5\nowo x\nowo y\nowo x\n');
  const run = await Run(page);
  Expect(Text(run.output) === '5\nError in owo\n' && run.status === 1, `output ${JSON.stringify(Text(run.output))} ${run.status}`);
  Expect(await page.textContent('#output .error-line') === 'Error in owo', 'no highlighted error line');
  const fault = page.locator('.cm-content .g-fault');
  Expect(await fault.textContent() === 'y', 'the word at fault is not marked');
  Expect((await fault.getAttribute('title') || '').length > 0, 'the mark has no cause');
  const name = await page.textContent('#file-name');
  Expect(name === 'hello.glorp' && run.errors.startsWith(name + ':3:5: '), `notes ${JSON.stringify(run.errors)} of ${name}`);
  Expect(!run.errors.includes('/playground/') && !Text(run.output).includes('File directory'), 'a path prompt or folder shows');
  Expect(await page.textContent('#status') === `exit status 1 (${run.seconds.toFixed(3)} s)`, 'status line');
  // The same script run again without its fault (the input gives what the
  // read lacked): the mark goes.
  await Set_script(page, 'uwu b\n_yan_ n = 0\nn + b\nowo n\n');
  const failed = await Run(page);
  Expect(failed.status === 1 && await page.locator('.cm-content .g-fault').count() === 1, `a run without input: ${failed.status}`);
  await page.fill('#input', '5');
  const passed = await Run(page);
  Expect(passed.status === 0 && await page.locator('.cm-content .g-fault').count() === 0, `with input: ${passed.status}, a mark left`);
});

await Case('keys: Ctrl+Enter runs without touching the script, Escape stops, the help line names both', async (page) => {
  await Set_script(page, 'owo (keys)\n');
  await page.click('.cm-content');
  await page.keyboard.press('Control+Enter');
  const run = await Run_result(page);
  Expect(Text(run.output) === 'keys\n', `output ${JSON.stringify(Text(run.output))}`);
  Expect(await Document(page) === 'owo (keys)\n', `the script became ${JSON.stringify(await Document(page))}`);
  await Set_script(page, '_yan_ x = 0\n' + '_Glorp_ '.repeat(40) + '\nx + 1\n' + '_Qo_ '.repeat(40) + '\n');
  await page.keyboard.press('Control+Enter');
  await page.waitForTimeout(300);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.glorp_run && window.glorp_run.how === 'stopped', null, { timeout: 1000 });
  // The editor shows its focus, and Tab leaves it for the next control.
  await page.click('.cm-content');
  const ring = await page.evaluate(() => { const s = getComputedStyle(document.querySelector('.cm-editor')); return [s.outlineStyle, parseFloat(s.outlineWidth)]; });
  Expect(ring[0] === 'solid' && ring[1] >= 2, `focus ring ${ring}`);
  await page.keyboard.press('Tab');
  Expect(await page.evaluate(() => document.activeElement.id) === 'input', `Tab went to ${await page.evaluate(() => document.activeElement.outerHTML.slice(0, 80))}`);
  await page.keyboard.press('Tab');
  Expect(await page.evaluate(() => document.activeElement.id) === 'run', 'the Run button does not follow the input');
  const help = await page.textContent('#keys');
  Expect(help.includes('Enter') && help.includes('Esc') && await page.isVisible('#keys'), `help line ${help}`);
});

// The CPU seconds that the browser's worker threads have used (Linux).
function Worker_seconds() {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('chromium')) continue;
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        if (!stat.includes('(DedicatedWorker')) continue;
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks += Number(fields[11]) + Number(fields[12]);
      }
    } catch (e) { /* a process or thread that ended meanwhile */ }
  }
  return ticks / 100;
}

await Case('Stop ends a loop of 2^40 passes at once, its worker idle after, then a new run works', async (page) => {
  Expect(await page.evaluate(() => self.crossOriginIsolated), 'the page is not cross-origin isolated');
  await Set_script(page, '_yan_ x = 0\n' + '_Glorp_ '.repeat(40) + '\nx + 1\n' + '_Qo_ '.repeat(40) + '\nowo x\n');
  await page.waitForTimeout(600);
  await page.click('#run');
  await page.waitForTimeout(500);
  const started = Date.now();
  await page.click('#stop');
  await page.waitForFunction(() => window.glorp_run && window.glorp_run.how === 'stopped', null, { timeout: 1000 });
  Expect(Date.now() - started < 1000, 'Stop took a second or more');
  await page.waitForTimeout(300);
  const before = Worker_seconds();
  await page.waitForTimeout(700);
  const busy = Worker_seconds() - before;
  Expect(busy < 0.15, `the stopped worker went on: ${busy.toFixed(2)} s of CPU in the 0.7 s after`);
  await Set_script(page, 'owo (again)\n');
  const run = await Run(page);
  Expect(Text(run.output) === 'again\n' && run.status === 0, 'the run after Stop');
});

await Case('live output: the first line of a 2-second run shows while it runs, with the time so far', async (page) => {
  // A line, then a loop of 2^26 passes, each printing the count it has
  // reached (a body that no shortcut computes ahead: the output is cut at
  // 1 MiB, the run goes on).
  await Set_script(page, 'owo (first)\n_yan_ x = 0\n' + '_Glorp_ '.repeat(26) + '\nx + 1 owo x\n' + '_Qo_ '.repeat(26) + '\nowo (last)\n');
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('output').textContent.startsWith('first\n'), null, { timeout: 1000 });
  Expect(!(await page.evaluate(() => window.glorp_run)), 'the run had ended already: no live output seen');
  await page.waitForTimeout(300);
  Expect(/^running… \d+\.\d s$/.test(await page.textContent('#status')), `status ${await page.textContent('#status')}`);
  const run = await Run_result(page);
  Expect(Text(run.output).startsWith('first\n1\n33333333333333\n2\n') && run.capped, 'the whole output');
  await page.click('#clear');
  Expect(await page.textContent('#output') === '', 'Clear left output');
});

await Case('output past 1 MiB is cut there with a note', async (page) => {
  await Set_script(page, '_shyan_ s = abcdefghijklmnopqrstuvwxyz\n' + '_Glorp_ '.repeat(17) + '\nowo s\n' + '_Qo_ '.repeat(17) + '\nowo (end)\n');
  const run = await Run(page);
  Expect(run.how === 'exit' && run.status === 0 && run.capped, `ended ${run.how} ${run.status}`);
  Expect(run.output.length === 1 << 20, `${run.output.length} bytes`);
  Expect(await page.isVisible('#note'), 'no note');
});

await Case('at the integer limit the page, out of memory first, says why it differs from native glorp', async (page) => {
  // 3 squared 2^10 times: past glorp's limit for a number, whose check
  // needs the operands in memory first (native glorp: "result is too large").
  await Set_script(page, '_yan_ x = 3\n' + '_Glorp_ '.repeat(10) + '\nx * x\n' + '_Qo_ '.repeat(10) + '\nowo (end)\n');
  const run = await Run(page, 240000);
  Expect(run.status === 1 && Text(run.output).endsWith('\nError in *: not enough memory\n'), `ended ${run.status} with ${JSON.stringify(Text(run.output).slice(-60))}`);
  Expect(await page.isVisible('#note') && (await page.textContent('#note')).includes('2 GiB'), 'no note of the memory');
});

// ---- findings ----
await Case('findings while typing: a visible underline and gutter mark, drawn without images, and the Problems list', async (page) => {
  await page.click('.cm-content');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('owo (a)\nowo y');
  await page.waitForSelector('.cm-lintRange', { timeout: 10000 });
  const mark = await page.evaluate(() => {
    const range = document.querySelector('.cm-lintRange'), box = range.getBoundingClientRect();
    const marker = document.querySelector('.cm-lint-marker'), marker_box = marker.getBoundingClientRect();
    const style = getComputedStyle(range), marker_style = getComputedStyle(marker);
    return { text: range.textContent, width: box.width, height: box.height, line: style.textDecorationLine, image: style.backgroundImage,
      marker: [marker_box.width, marker_box.height], marker_colour: marker_style.backgroundColor, marker_content: marker_style.content };
  });
  Expect(mark.text === 'owo' && mark.width > 0 && mark.height > 0 && mark.line.includes('underline') && mark.image === 'none', `mark ${JSON.stringify(mark)}`);
  Expect(mark.marker[0] > 0 && mark.marker[1] > 0 && mark.marker_colour !== 'rgba(0, 0, 0, 0)' && !mark.marker_content.includes('url'), `gutter ${JSON.stringify(mark)}`);
  const items = await page.locator('#problems button').allTextContents();
  Expect(items.length === 1 && items[0].startsWith('2:1 error: '), `problems ${JSON.stringify(items)}`);
  await page.evaluate(() => window.glorp_view.dispatch({ selection: { anchor: 0 } }));
  await page.click('#problems button');
  const cursor = await page.evaluate(() => window.glorp_view.state.selection.main.head);
  Expect(cursor === 8, `the cursor went to ${cursor}`);
});

// Word places as glorp cuts them: a byte-order mark is part of the first
// word, U+0085 and 0x1C to 0x1F part words.
const cut_cases = [
  // (The editor shows the mark as a widget of its own, outside the text.)
  { name: 'a byte-order mark stays in the first word', script: '\ufeffowo (a)\nowo (b)', keywords: ['owo'], texts: ['(b)'], passed: ['owo', '(a)'] },
  { name: 'U+0085 parts words', script: 'owo\u0085(a)', keywords: ['owo'], texts: ['(a)'] },
  { name: '0x1C parts words', script: 'owo\x1c(a)\x1fowo\x1e(b)', keywords: ['owo', 'owo'], texts: ['(a)', '(b)'] },
  { name: 'U+00A0 parts words', script: '_yan_\u00a0x = 1', keywords: ['_yan_'] },
];
await Case('highlighting cuts words as glorp does: ' + cut_cases.map((c) => c.name).join('; '), async (page) => {
  for (const c of cut_cases) {
    await Set_script(page, c.script);
    const got = await page.evaluate(() => ({
      keywords: [...document.querySelectorAll('.cm-content .g-keyword')].map((e) => e.textContent),
      texts: [...document.querySelectorAll('.cm-content .g-text')].map((e) => e.textContent),
      passed: [...document.querySelectorAll('.cm-content .g-passed')].map((e) => e.textContent) }));
    Expect(JSON.stringify(got.keywords) === JSON.stringify(c.keywords), `${c.name}: keywords ${JSON.stringify(got)}`);
    if (c.texts) Expect(JSON.stringify(got.texts) === JSON.stringify(c.texts), `${c.name}: texts ${JSON.stringify(got)}`);
    if (c.passed) Expect(JSON.stringify(got.passed) === JSON.stringify(c.passed), `${c.name}: passed ${JSON.stringify(got)}`);
  }
});

// The words the page dims are those a run passes over and takes as no
// statement's operand: by glorp's trace, the places of "passed over"
// lines where no statement of the trace starts (an operation starts at
// its left word, first passed over). Scripts that run to their end.
const role_scripts = [
  { script: 'owo (a) x = 5 _yan_ n = 3 n + 1 foo owo n' },
  { script: '_yan_ x = \u0661\u0662 x + 1\nowo x', numbers: ['\u0661\u0662', '1'] },
  { script: 'uwu _shyan_ n = x uwu n (Name:) owo n = 7\n= =', input: 'a\nb\n', texts: ['(Name:)'] },
  { script: '_shyan_ s = (t) owo s _Glorp_ owo (b) zz _Qo_ 9 s + (u)', texts: ['(t)', '(b)', '(u)'] },
];
await Case('highlighting gives each word the role glorp\'s statements give it, as its trace shows', async (page) => {
  for (const c of role_scripts) {
    await Set_script(page, c.script);
    const got = await page.evaluate(() => {
      const view = window.glorp_view, doc = view.state.doc;
      const Places = (kind) => [...document.querySelectorAll('.cm-content .g-' + kind)].map((e) => {
        const offset = view.posAtDOM(e), line = doc.lineAt(offset);
        return { place: `${line.number}:${offset - line.from + 1}`, text: e.textContent };
      });
      return { passed: Places('passed').map((p) => p.place), numbers: Places('number').map((p) => p.text), texts: Places('text').map((p) => p.text) };
    });
    const steps = Native_trace(c.script, c.input || '').steps;
    const starts = new Set(steps.filter((s) => !s.passed_over).map((s) => `${s.line}:${s.column}`));
    const passed = [...new Set(steps.filter((s) => s.passed_over).map((s) => `${s.line}:${s.column}`))].filter((p) => !starts.has(p));
    Expect(JSON.stringify(got.passed) === JSON.stringify(passed), `${c.script}: dimmed ${got.passed.join(' ')}, passed over ${passed.join(' ')}`);
    if (c.numbers) Expect(JSON.stringify(got.numbers) === JSON.stringify(c.numbers), `${c.script}: numbers ${JSON.stringify(got.numbers)}`);
    if (c.texts) Expect(JSON.stringify(got.texts) === JSON.stringify(c.texts), `${c.script}: texts ${JSON.stringify(got.texts)}`);
  }
});

// ---- the step view ----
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

await Case('the step view shows each step of glorp\'s trace of the fixture\'s script', async (page) => {
  // The script that trace_fixture.txt traced, word for word at its places.
  await Set_script(page, '_yan_ x = 1\n_Glorp_ _Glorp_\nx * 2\n_Qo_ _Qo_\n_shyan_ s = a"b\\c uwu s\nuwu n owo x\nx owo y\n');
  const trace = fs.readFileSync(new URL('trace_fixture.txt', import.meta.url), 'utf8');
  await page.evaluate((t) => window.glorp_show_trace(t, '>>>16\n'), trace);
  const steps = Read_trace(trace).steps;
  let state = await Step_state(page);
  Expect(state.steps.count === steps.length && state.steps.at === steps.length - 1, `at ${JSON.stringify(state.steps)}`);
  Expect(state.place === `step ${steps.length} of ${steps.length} · 7:3`, `place ${state.place}`);
  Expect(state.marked.join(' ') === 'owo y' && state.error_marked, `marked ${state.marked}`);
  Expect(state.variables.join('|') === 's str "Ada"|x int 16', `variables ${state.variables}`);
  // Each marker's step: its word marked, the stacks as the reader rebuilt them.
  for (const [i, step] of steps.entries()) {
    if (!step.depths) continue;
    await Go_to_step(page, i);
    state = await Step_state(page);
    Expect(state.marked.join() === step.words && state.loops.join() === step.loops.join() && state.ignors.join() === step.ignors.join(),
      `step ${i + 1}: ${JSON.stringify(state)}`);
  }
  await Go_to_step(page, 4);
  await page.click('#next');
  await page.click('#back');
  state = await Step_state(page);
  Expect(state.steps.at === 4 && state.marked.join(' ') === 'x * 2' && state.variables.join('|') === 'x int 2', `back ${JSON.stringify(state)}`);
  await Go_to_step(page, 0);
  Expect(await page.isDisabled('#back') && !(await page.isDisabled('#next')), 'Back and Next at the first step');
});

// Each script run, then its steps opened: as many steps as the trace has
// statements, the last one's words marked.
const step_cases = [
  { name: 'hello (no variables)', script: null, last: 'owo (world!)', variables: ['(none yet)'] },
  { name: 'the error example', script: '_yan_ x = 1\n_Glorp_\nx + 1\n_Qo_\nowo x stray\nowo y\n', last: 'owo y', variables: ['x int 3'], error: true },
  { name: 'a loop', script: '_yan_ x = 1\n_Glorp_ _Glorp_\n  x * 2\n_Qo_ _Qo_\nowo x\n', last: 'owo x', variables: ['x int 16'] },
];
for (const c of step_cases) {
  await Case(`the step view of ${c.name}: the count of statements run, the last marked`, async (page) => {
    if (c.script !== null) await Set_script(page, c.script);
    const script = await Document(page);
    const run = await Run(page);
    Expect(run.how === 'exit', `run ${run.how}`);
    Expect(await page.isHidden('#steps'), 'a run traced itself before the step view was asked for');
    await Open_steps(page);
    const state = await Step_state(page);
    const expected = Native_trace(script).steps.length;
    Expect(state.steps.count === expected && state.place.startsWith(`step ${expected} of ${expected}`), `steps ${JSON.stringify(state)} (${expected} statements run)`);
    Expect(state.marked.join(' ') === c.last && state.error_marked === Boolean(c.error), `marked ${JSON.stringify(state.marked)}`);
    Expect(state.variables.join('|') === c.variables.join('|'), `variables ${state.variables}`);
  });
}

await Case('the step view\'s output so far: prompts, prints and the repeat markers\' lines, step by step', async (page) => {
  await Set_script(page, '_shyan_ s = x\nuwu s (Name:)\nowo s\n_Glorp_\nowo (a)\n_Qo_\nuwu s owo s\nowo (end)\n', 'Ada\nBo\n');
  const run = await Run(page);
  Expect(Text(run.output) === 'Name:Ada\na\n33333333333333\na\n>>>Bo\nend\n', `output ${JSON.stringify(Text(run.output))}`);
  await Open_steps(page);
  const count = (await Step_state(page)).steps.count, seen = [];
  for (let i = 0; i < count; ++i) {
    await Go_to_step(page, i);
    const output = (await Step_state(page)).output;
    if (seen[seen.length - 1] !== output) seen.push(output);
  }
  const expected = ['', 'Name:', 'Name:Ada\n', 'Name:Ada\na\n', 'Name:Ada\na\n33333333333333\n', 'Name:Ada\na\n33333333333333\na\n',
    'Name:Ada\na\n33333333333333\na\n>>>', 'Name:Ada\na\n33333333333333\na\n>>>Bo\n', 'Name:Ada\na\n33333333333333\na\n>>>Bo\nend\n'];
  Expect(JSON.stringify(seen) === JSON.stringify(expected), `output so far ${JSON.stringify(seen)}`);
});

await Case('the step view holds previews of large values and long names, and a long name whole on demand', async (page) => {
  const name = 'n'.repeat(3000);
  await Set_script(page, `_shyan_ ${name} = x\n_shyan_ s = ${'a'.repeat(100)}\n` + 's * s\n'.repeat(2) + 'owo (done)\n');
  await Run(page);
  await Open_steps(page);
  const Cells = () => page.evaluate(() => [...document.querySelectorAll('#variables tbody tr')].map((r) => [...r.cells].map((c) => c.textContent)));
  // glorp's trace shows a long text by its start and length.
  const cells = await Cells();
  Expect(cells.length === 2 && /^"a+"\.\.\. \(100000000 characters\)$/.test(cells[1][2]) && cells[1][2].length < 200, `s ${JSON.stringify(cells[1])}`);
  // The page cuts a long field of a line itself: the name, here.
  Expect(cells[0][0].includes('…') && cells[0][0].length < 1300 && cells[0][2] === '"x"', `the name's row ${cells[0][0].length}`);
  Expect(await page.isHidden('#whole-value'), 'whole value offered where nothing was cut');
  await Go_to_step(page, 0);
  await page.click('#whole-value');
  await page.waitForSelector('#whole-text:not([hidden])', { timeout: 30000 });
  Expect(await page.textContent('#whole-text') === `${name} = "x"`, 'the whole line of the first step');
});

{
  // Each field the page cuts, given whole on demand: at the step that cut
  // it (Whole value) and, for a stored name or value, at every later step
  // from its row of the variables.
  const name = 'n'.repeat(3000), line = 'r'.repeat(2000), power = (3n ** 4096n).toString();
  const fields = [
    // step: the step that cuts the field, counted from the end.
    { what: 'a long name', script: `_shyan_ ${name} = x\nowo (a)\n`, step: 2, row: `${name} = "x"`, whole: `${name} = "x"` },
    { what: 'a long number', script: '_yan_ x = 3\n' + 'x * x\n'.repeat(12) + 'owo (a)\n', step: 2, row: `x = ${power}`, whole: `x = ${power}` },
    { what: 'a long line read', script: '_shyan_ s = x\nuwu s\nowo (a)\n', input: line + '\n', step: 2,
      row: `read "${line}"; s = "${'r'.repeat(64)}"... (2000 characters)`, whole: `read "${line}"; s = "${'r'.repeat(64)}"... (2000 characters)` },
    { what: 'a long word printed', script: `_yan_ ${name} = 1\nowo ${name}\n`, step: 1, row: `${name} = "1"`, whole: `owo ${name}\nprinted` },
  ];
  await Case('the step view gives each field it cuts whole on demand: ' + fields.map((f) => f.what).join('; '), async (page) => {
    for (const f of fields) {
      await Set_script(page, f.script, f.input || '');
      await Run(page);
      await Open_steps(page);
      const count = (await Step_state(page)).steps.count;
      await Go_to_step(page, count - f.step);
      Expect(await page.isVisible('#whole-value'), `${f.what}: no Whole value at the step that cut it`);
      await page.click('#whole-value');
      await page.waitForSelector('#whole-text:not([hidden])', { timeout: 30000 });
      Expect(await page.textContent('#whole-text') === f.whole, `${f.what}: ${JSON.stringify((await page.textContent('#whole-text')).slice(0, 120))}`);
      // At the last step, the variable's row.
      await Go_to_step(page, count - 1);
      Expect(await page.isHidden('#whole-text'), `${f.what}: the whole text outlived its step`);
      const button = page.locator('#variables .whole-row');
      Expect(await button.count() === 1, `${f.what}: ${await button.count()} row buttons`);
      await button.click();
      await page.waitForSelector('#whole-text:not([hidden])', { timeout: 30000 });
      Expect(await page.textContent('#whole-text') === f.row, `${f.what}, its row: ${JSON.stringify((await page.textContent('#whole-text')).slice(0, 120))}`);
    }
  });
}

await Case('a long run is traced up to the bound, with a note', async (page) => {
  await Set_script(page, '_yan_ x = 0\n' + '_Glorp_ '.repeat(20) + '\nx + 1\n' + '_Qo_ '.repeat(20) + '\nowo x\n');
  await Run(page);
  await Open_steps(page);
  const state = await Step_state(page);
  Expect(state.steps.cut && state.steps.count === 10000, `steps ${JSON.stringify(state.steps)}`);
  Expect((await page.textContent('#step-note')).includes('first 10000 steps'), 'no note of the bound');
});

// ---- share and keep ----
await Case('Share copies a link that holds script, input (a lone CR too) and name; a second link loads in the same tab', async (page) => {
  const script = '_shyan_ s = x uwu s (Name:) owo (Hello) owo s\n# ünïcode\n';
  await Set_script(page, script);
  await page.evaluate(() => { document.getElementById('input').value = 'Ada\n'; });
  await page.click('#share');
  await page.waitForFunction(() => !document.getElementById('share-note').hidden);
  const link = await page.evaluate(() => navigator.clipboard.readText());
  Expect(link === page.url() && link.includes('#s='), `link ${link}`);
  Expect((await page.textContent('#share-text')).startsWith('Link copied'), 'no word of the copy');
  const other = await page.context().newPage();
  await other.goto(link);
  await other.waitForFunction(() => window.glorp_view);
  const back = await other.evaluate(() => [window.glorp_view.state.doc.toString(), document.getElementById('input').value]);
  Expect(back[0] === script && back[1] === 'Ada\n', `got ${JSON.stringify(back)}`);
  // A link whose input holds a lone CR: the run reads "a\rb" as one line.
  const b64 = (t) => Buffer.from(t).toString('base64url');
  await other.evaluate((h) => { location.hash = h; }, `#s=${b64('_shyan_ s = x uwu s owo s\n')}&i=${b64('a\rb\n')}`);
  await other.waitForFunction(() => window.glorp_view.state.doc.toString().startsWith('_shyan_ s = x uwu s owo s'));
  const run = await Run(other);
  Expect(Text(run.output) === '>>>a\rb\n', `output ${JSON.stringify(Text(run.output))}`);
  await other.close();
}, { clipboard: true });

await Case('a script too big for a link says so and offers the file', async (page) => {
  await Set_script(page, 'owo (' + 'x'.repeat(1700000) + ')\n');
  await page.click('#share');
  await page.waitForFunction(() => !document.getElementById('share-note').hidden);
  Expect((await page.textContent('#share-text')).includes('too big for a link') && await page.isVisible('#download'), 'no offer');
  Expect(!page.url().includes('#s='), 'a link was made');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  Expect(download.suggestedFilename() === await page.textContent('#file-name'), `file ${download.suggestedFilename()}`);
});

await Case('a damaged link says so', async (page) => {
  Expect((await page.textContent('#status')).includes('damaged'), `status ${await page.textContent('#status')}`);
}, { hash: '#s=%%%' });

await Case('script, input, theme and font size are kept over a reload; Reset restores the example', async (page) => {
  await page.selectOption('#examples', 'greeting');
  await Set_script(page, 'owo (kept)\n', 'in\n');
  await page.dispatchEvent('#input', 'input');
  await page.click('#theme');
  await page.click('#larger');
  await page.waitForTimeout(400);
  await page.reload();
  await page.waitForFunction(() => window.glorp_view);
  const kept = await page.evaluate(() => [window.glorp_view.state.doc.toString(), document.getElementById('input').value,
    document.documentElement.dataset.theme, getComputedStyle(document.querySelector('.cm-editor')).fontSize]);
  Expect(kept[0] === 'owo (kept)\n' && kept[1] === 'in\n' && kept[2] === 'light' && kept[3] === '15px', `kept ${JSON.stringify(kept)}`);
  const run = await Run(page);
  Expect(/^greeting\.glorp/.test(run.errors) || run.errors === '', 'name');
  await page.click('#reset');
  const greeting = fs.readFileSync(path.join(examples_dir, 'greeting.glorp'), 'utf8');
  Expect(await Document(page) === greeting, 'Reset did not restore the example');
});

// ---- layout, schemes, accessibility ----
async function No_sideways(page, what) {
  const [scroll, inner] = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
  Expect(scroll <= inner, `${what}: ${scroll} px wide in ${inner}`);
}
for (const [size_name, viewport] of [['390x844', phone], ['360x740', small_phone]]) {
  await Case(`phone ${size_name}: one column in order, no sideways scrolling, the run bar in reach`, async (page) => {
    await No_sideways(page, 'first view');
    const tops = await page.evaluate(() => ['editor', 'input', 'run-bar', 'output'].map((id) => document.getElementById(id).getBoundingClientRect().top));
    Expect(tops.every((t, i) => i === 0 || t > tops[i - 1]), `order ${tops}`);
    await Run(page);
    await Open_steps(page);
    await No_sideways(page, 'with the step view');
    await page.evaluate(() => document.getElementById('output').scrollIntoView());
    const bar = await page.evaluate(() => { const b = document.getElementById('run').getBoundingClientRect(); return [b.top, b.bottom, innerHeight]; });
    Expect(bar[0] >= 0 && bar[1] <= bar[2], `the Run button out of sight ${bar}`);
  }, { viewport });
}

await Case('dark mode follows the system, and the toggle is kept', async (page) => {
  const Colours = () => page.evaluate(() => [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.querySelector('.cm-editor')).backgroundColor]);
  let [body, editor] = await Colours();
  Expect(body === 'rgb(23, 24, 28)' && editor === 'rgb(23, 24, 28)', `dark ${body} ${editor}`);
  await page.click('#theme');
  await page.click('#theme');
  await page.click('#theme');
  [body] = await Colours();
  Expect(body === 'rgb(23, 24, 28)' && await page.textContent('#theme') === 'Theme: system', `after a round ${body}`);
  await page.click('#theme');
  [body] = await Colours();
  Expect(body === 'rgb(255, 255, 255)', `light ${body}`);
}, { scheme: 'dark' });

for (const scheme of ['light', 'dark']) {
  await Case(`axe-core in ${scheme}: no serious violation at first, after a run with an error, with the step view`, async (page) => {
    let found = await Axe(page);
    Expect(found.length === 0, 'first view: ' + found.join('; '));
    await Set_script(page, '_yan_ x = 1\nowo x\nowo y\n');
    await page.waitForSelector('.cm-lintRange', { timeout: 10000 });
    await Run(page);
    found = await Axe(page);
    Expect(found.length === 0, 'after a run: ' + found.join('; '));
    await Open_steps(page);
    found = await Axe(page);
    Expect(found.length === 0, 'with the step view: ' + found.join('; '));
  }, { scheme });
}

// ---- the server ----
function Request(pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: server.address().port, path: pathname, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}
function Raw_request(text) {
  return new Promise((resolve) => {
    const socket = net.connect(server.address().port, '127.0.0.1', () => socket.write(text));
    let got = '';
    socket.on('data', (d) => { got += d; });
    socket.on('close', () => resolve(got));
    socket.on('error', () => resolve(got));
  });
}
await Case('the server: 400 for malformed requests and goes on; policy headers, ETags, precompressed files, a favicon', async () => {
  for (const bad of ['/%', '/%zz', '/a%00b'])
    Expect((await Request(bad)).status === 400, `${bad} not 400`);
  Expect((await Raw_request('GET / HTTP/1.1\r\nHost: x\r\nBad Header\r\n\r\n')).startsWith('HTTP/1.1 400'), 'a broken header not 400');
  for (const file of ['/', '/worker.js', '/glorp.wasm']) {
    const r = await Request(file);
    const policy = r.headers['content-security-policy'] || '';
    Expect(r.status === 200 && policy.includes("default-src 'self'") && policy.includes("frame-ancestors 'none'"), `${file}: ${r.status} ${policy}`);
    Expect(r.headers['cross-origin-opener-policy'] === 'same-origin' && r.headers['cross-origin-embedder-policy'] === 'require-corp', `${file}: not isolated`);
    const again = await Request(file, { 'If-None-Match': r.headers.etag });
    Expect(r.headers.etag && again.status === 304, `${file}: no ETag answer`);
  }
  const plain = await Request('/page.js');
  for (const [coding, Decode] of [['br', zlib.brotliDecompressSync], ['gzip', zlib.gunzipSync]]) {
    const r = await Request('/page.js', { 'Accept-Encoding': coding });
    Expect(r.headers['content-encoding'] === coding && r.body.length < plain.body.length / 2 && Decode(r.body).equals(plain.body), `${coding} form`);
  }
  const icon = await Request('/favicon.svg');
  Expect(icon.status === 200 && icon.headers['content-type'] === 'image/svg+xml', 'no favicon');
});
await Case('the port for make playground: the one asked for when free, else a free one, said plainly', async () => {
  const taken = server.address().port;
  const Choose = (port) => spawnSync(process.execPath, [path.join(here, '..', 'serve.mjs'), '--choose-port', String(port)], { encoding: 'utf8' });
  const busy = Choose(taken);
  Expect(busy.status === 0 && /^\d+\n$/.test(busy.stdout) && Number(busy.stdout) !== taken, `taken: ${JSON.stringify(busy)}`);
  Expect(busy.stderr.includes(`Port ${taken} is taken`), `said ${JSON.stringify(busy.stderr)}`);
  const free = Choose(Number(busy.stdout));
  Expect(free.stdout === busy.stdout && free.stderr === '', `free: ${JSON.stringify(free)}`);
});
await Case('the page refuses to be framed', async (page) => {
  const framed = await page.evaluate(async (u) => {
    const frame = document.createElement('iframe');
    frame.src = u;
    document.body.append(frame);
    await new Promise((r) => setTimeout(r, 800));
    try { return frame.contentDocument && frame.contentDocument.querySelector('#editor') ? 'framed' : 'refused'; } catch (e) { return 'refused'; }
  }, url);
  Expect(framed === 'refused', 'the page was framed');
}, { expected_error: /frame-ancestors/ });

if (shots) {
  fs.mkdirSync(shots, { recursive: true });
  for (const [label, viewport] of [['desktop', desktop], ['phone', phone]])
    for (const scheme of ['light', 'dark'])
      await Case(`screenshot ${label} ${scheme}`, async (page) => {
        await page.selectOption('#examples', 'greeting');
        await Run(page);
        await Open_steps(page);
        await Go_to_step(page, 6);
        await page.screenshot({ path: path.join(shots, `playground-${label}-${scheme}.png`), fullPage: label === 'phone' });
      }, { viewport, scheme });
}

await browser.close();
server.close();
process.exit(failures ? 1 : 0);
