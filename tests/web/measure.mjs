// Measures the built page in headless chromium, served by the room server on the loopback address: the bytes of
// each file of the page players load as sent (gzipped), the time to its first drawn menu frame, and, on the
// browser tests' page, the page thread's time per frame while steps are animated (two players on one device, so
// no search blocks a frame) and its time a second at rest, running and painting a frame on every animation frame
// and only when something changed (what the page does).
// Usage: node measure.mjs [--quick] [PAGE_FOLDER [TEST_PAGE_FOLDER]]
// (--quick: one load, three steps and a short rest, to see that it runs through; the browser tests run it so.)
import {readFileSync, readdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serveWithRoomServer} from './room_server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const quick = args[0] === '--quick';
if (quick) args.shift();
const folder = resolve(args[0] || join(here, '..', '..', 'build', 'web', 'page'));
const testFolder = resolve(args[1] || join(folder, '..', 'test-page'));
const server = await serveWithRoomServer(folder);
const testServer = await serveWithRoomServer(testFolder);
const browser = await chromium.launch({
  executablePath: process.env.PS_CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', `--paper-soccer-measure=${process.pid}`],
});
// CPU milliseconds used so far by the browser and every process under it (Linux: from /proc).
function browserCpuMs() {
  const parents = new Map();
  const ticks = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      parents.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch {}
  }
  // The browser's own process carries the marker switch; its helpers are its descendants.
  const root = [...ticks.keys()].find((pid) => {
    try { return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(`--paper-soccer-measure=${process.pid}`); } catch { return false; }
  });
  const under = (pid) => { for (let p = pid; p > 1; p = parents.get(p)) if (p === root) return true; return false; };
  let total = 0;
  for (const [pid, t] of ticks) if (under(pid)) total += t;
  return total * 10;  // ticks of 10 ms
}
const probe = (page) => page.evaluate(() => JSON.parse(UTF8ToString(_ps_web_probe())));
// Polls the probe until `check` holds for its state; the state.
async function until(page, check, what) {
  const end = Date.now() + 30000;
  for (;;) {
    const state = await probe(page);
    if (check(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
    await page.waitForTimeout(20);
  }
}
// Lets the page run on its own for `ms` (a timer in the page: asking for animation frames would keep the browser
// making them); the seconds that passed.
const alone = (page, ms) => page.evaluate((wait) => new Promise((done) => {
  const start = performance.now();
  setTimeout(() => done((performance.now() - start) / 1000), wait);
}), ms);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const firstFrame = async (page) => {
  await page.waitForFunction(() => performance.getEntriesByName('ps-first-frame').length > 0, null, {timeout: 30000});
  return page.evaluate(() => performance.getEntriesByName('ps-first-frame')[0].startTime);
};

// Sizes and first frames over fresh loads of the page players load.
const starts = [];
let sizes = {};
for (let i = 0; i < (quick ? 1 : 5); ++i) {
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const page = await context.newPage();
  const sent = [];
  page.on('requestfinished', (request) => request.url().startsWith(server.url) && sent.push(request.sizes().then((s) => [new URL(request.url()).pathname, s.responseBodySize])));
  await page.goto(server.url);
  starts.push(await firstFrame(page));
  await page.waitForLoadState('networkidle');
  sizes = Object.fromEntries(await Promise.all(sent));
  await context.close();
}
const total = Object.values(sizes).reduce((a, b) => a + b, 0);
console.log('gzipped bytes sent:', JSON.stringify(sizes), 'total', total);
console.log('first menu frame, ms after navigation start:', starts.map((t) => t.toFixed(0)).join(' '), 'median', median(starts).toFixed(0));

// Frames while steps animate, on a match of two players on one device that the address starts.
const context = await browser.newContext({viewport: {width: 540, height: 960}});
const page = await context.newPage();
await page.goto(`${testServer.url}?mode=hotseat`);
await firstFrame(page);
await until(page, (s) => s.match && s.match.canControl && s.resting, 'the match at rest');
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
const directions = [[0, -1], [1, -1], [1, 0], [1, 1], [0, 1], [-1, 1], [-1, 0], [-1, -1]];

async function measure(label) {
  let state = await probe(page);
  const task0 = await metric('TaskDuration');
  const cpu0 = browserCpuMs();
  const frame0 = state.frame;
  const callbacks = [];
  for (let i = 0; i < (quick ? 3 : 12) && state.match && !state.match.gameEnded; ++i) {
    const d = state.match.legal[i % state.match.legal.length];
    const length = 4 * state.cssPerCm;
    const steps = state.match.steps;
    await page.mouse.move(270, 480);
    await page.mouse.down();
    for (let k = 1; k <= 6; ++k) await page.mouse.move(270 + directions[d][0] * length * k / 6, 480 + directions[d][1] * length * k / 6);
    const dragged = (await probe(page)).frame;
    await page.mouse.up();
    // The step's animation runs until the page rests again.
    state = await until(page, (s) => (s.match.steps !== steps || s.match.gameEnded) && s.resting, `step ${d} to end`);
    callbacks.push(...state.frameMs.slice(-Math.min(state.frame - dragged, state.frameMs.length)));
  }
  const task1 = await metric('TaskDuration');
  const cpu1 = browserCpuMs();
  const frames = state.frame - frame0;
  console.log(`${label}: page thread per frame while stepping: ${((task1 - task0) * 1000 / frames).toFixed(2)} ms over ${frames} frames; ` +
              `the whole browser ${((cpu1 - cpu0) / frames).toFixed(2)} ms (input dispatch included)`);
  console.log(`${label}: frame callback (game frame + canvas calls): median ${median(callbacks).toFixed(2)} ms, ` +
              `max ${Math.max(...callbacks).toFixed(2)} ms over ${callbacks.length} frames`);
  // The same screen with nothing moved.
  const idleTask0 = await metric('TaskDuration');
  const idleCpu0 = browserCpuMs();
  const idle0 = await probe(page);
  const seconds = await alone(page, quick ? 1000 : 4000);
  const idle = await probe(page);
  const idleTask1 = await metric('TaskDuration');
  const idleCpu1 = browserCpuMs();
  const idleFrames = idle.frame - idle0.frame;
  console.log(`${label}: match screen at rest for ${seconds.toFixed(1)} s: ${idleFrames} frames, ${idle.painted - idle0.painted} painted; ` +
              `page thread ${((idleTask1 - idleTask0) * 1000 / seconds).toFixed(1)} ms a second, ` +
              `the whole browser (all its processes) ${((idleCpu1 - idleCpu0) / seconds).toFixed(1)} ms a second`);
}

await page.evaluate(() => ccall('ps_web_probe_paint_every_frame', null, ['boolean'], [true]));
await measure('painting every frame');
await page.evaluate(() => ccall('ps_web_probe_paint_every_frame', null, ['boolean'], [false]));
await measure('painting changed frames only');
await browser.close();
await server.close();
await testServer.close();
