// The page's speed against native glorp's, in the same run: a power of
// about 2^20 digits, printed, and two counter loops of 2^26 passes, each
// timed three times in the page (Chromium, the run's own clock: the
// module is compiled once, before) and natively (wall time, output to
// /dev/null), the best of each kept; then the first result on a slow
// link (1.6 Mbit/s each way, 150 ms of latency, through Chromium's own
// network throttling): from the page's first request to the output of
// Run, clicked as soon as the page takes clicks, in a fresh browser
// context (nothing cached at first), the best of three. Usage:
// node bench_playground.mjs PAGE_FOLDER NATIVE_GLORP
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { Serve } from './serve.mjs';

const [page_dir, native] = process.argv.slice(2);
// The plain counter's loop glorp computes ahead (its time is the start of
// a run and the first MiB of marker lines, shown line by line in the
// page): the worst figure leaves it out. The second counter adds a count
// that changes, which nothing computes ahead: the loop itself, pass by pass.
const scripts = {
  'power 3^(2^21), printed': '_yan_ x = 3\n' + 'x * x\n'.repeat(21) + 'owo x\n',
  'counter loop, 2^26 passes': '_yan_ x = 0\n' + '_Glorp_ '.repeat(26) + '\nx + 1\n' + '_Qo_ '.repeat(26) + '\nowo x\n',
  'x + y, y + 1, 2^26 passes': '_yan_ x = 0\n_yan_ y = 1\n' + '_Glorp_ '.repeat(26) + '\nx + y\ny + 1\n' + '_Qo_ '.repeat(26) + '\nowo x\n',
};
const computed_ahead = new Set(['counter loop, 2^26 passes']);
const Chromium = process.env.CHROMIUM || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
const server = await Serve(page_dir, 0);
const browser = await chromium.launch({ executablePath: Chromium,
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid() === 0 ? ['--no-sandbox'] : [])] });
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => window.glorp_view);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glorp-bench-'));
let worst = 0;
for (const [name, script] of Object.entries(scripts)) {
  const file = path.join(dir, 'main.glorp');
  fs.writeFileSync(file, script);
  const native_times = [], page_times = [];
  for (let i = 0; i < 3; ++i) {
    const out = fs.openSync('/dev/null', 'w');
    const started = process.hrtime.bigint();
    spawnSync(native, [file], { stdio: ['ignore', out, 'ignore'] });
    native_times.push(Number(process.hrtime.bigint() - started) / 1e9);
    fs.closeSync(out);
  }
  await page.evaluate((s) => window.glorp_view.dispatch({ changes: { from: 0, to: window.glorp_view.state.doc.length, insert: s } }), script);
  for (let i = 0; i < 3; ++i) {
    await page.click('#run');
    await page.waitForFunction(() => window.glorp_run, null, { timeout: 600000 });
    page_times.push(await page.evaluate(() => window.glorp_run.seconds));
  }
  const n = Math.min(...native_times), p = Math.min(...page_times);
  if (!computed_ahead.has(name)) worst = Math.max(worst, p / n);
  console.log(`${name.padEnd(28)} native ${n.toFixed(3)} s   page ${p.toFixed(3)} s   ${(p / n).toFixed(2)}x` +
    (computed_ahead.has(name) ? '   (computed ahead)' : ''));
}
console.log(`worst: ${worst.toFixed(2)}x native (the aim: 4x or less)`);

const url = `http://127.0.0.1:${server.address().port}/`;
const firsts = [];
for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext();
  const slow = await context.newPage();
  const cdp = await context.newCDPSession(slow);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
  await slow.goto(url, { waitUntil: 'commit' });
  await slow.waitForFunction(() => window.glorp_view, null, { polling: 10, timeout: 60000 });
  await slow.click('#run');
  // The page's clock starts at its navigation.
  firsts.push(await (await slow.waitForFunction(() => window.glorp_run && performance.now(), null,
    { polling: 10, timeout: 60000 })).jsonValue() / 1000);
  await context.close();
}
console.log(`first result on a slow link (1.6 Mbit/s, 150 ms): ${Math.min(...firsts).toFixed(2)} s` +
  ` (of ${firsts.map((t) => t.toFixed(2)).join(', ')})`);
fs.rmSync(dir, { recursive: true });
await browser.close();
server.close();
