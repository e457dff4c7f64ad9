// Measures the built page in headless chromium, served by the room server on the loopback address: the bytes of
// each file as sent (gzipped), the time to the first drawn menu frame, and the page thread's time per frame while
// steps are animated (two players on one device, so no search blocks a frame) and at rest, painting every frame
// and painting only changed ones. Usage: node measure.mjs [PAGE_FOLDER]
import {readFileSync, readdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serveWithRoomServer} from './room_server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const folder = resolve(process.argv[2] || join(here, '..', '..', 'build', 'web', 'page'));
const server = await serveWithRoomServer(folder);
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
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const firstFrame = async (page) => {
  await page.waitForFunction(() => performance.getEntriesByName('ps-first-frame').length > 0, null, {timeout: 30000});
  return page.evaluate(() => performance.getEntriesByName('ps-first-frame')[0].startTime);
};

// Sizes and first frames over five fresh loads.
const starts = [];
let sizes = {};
for (let i = 0; i < 5; ++i) {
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

// Frames while steps animate.
const context = await browser.newContext({viewport: {width: 540, height: 960}});
const page = await context.newPage();
await page.goto(server.url);
await firstFrame(page);
const state = await probe(page);
const b = state.items.TwoPlayersButton.r;
await page.mouse.click(b[0] + b[2] / 2, b[1] + b[3] / 2);
await page.waitForTimeout(1000);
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
  for (let i = 0; i < 12 && state.match && !state.match.gameEnded; ++i) {
    const d = state.match.legal[i % state.match.legal.length];
    const length = 4 * state.cssPerCm;
    await page.mouse.move(270, 480);
    await page.mouse.down();
    for (let k = 1; k <= 6; ++k) await page.mouse.move(270 + directions[d][0] * length * k / 6, 480 + directions[d][1] * length * k / 6);
    const dragged = (await probe(page)).frame;
    await page.mouse.up();
    await page.waitForTimeout(600);
    state = await probe(page);
    // The frames after the release: the step's animation.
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
  const idleFrame0 = (await probe(page)).frame;
  await page.waitForTimeout(2000);
  const idle = await probe(page);
  const idleTask1 = await metric('TaskDuration');
  const idleCpu1 = browserCpuMs();
  console.log(`${label}: page thread per frame, match screen at rest: ${((idleTask1 - idleTask0) * 1000 / (idle.frame - idleFrame0)).toFixed(2)} ms ` +
              `over ${idle.frame - idleFrame0} frames; frame callback median ${median(idle.frameMs.slice(-100)).toFixed(2)} ms; ` +
              `the whole browser (all its processes) ${((idleCpu1 - idleCpu0) / (idle.frame - idleFrame0)).toFixed(2)} ms`);
}

await page.evaluate(() => ccall('ps_web_probe_paint_every_frame', null, ['boolean'], [true]));
await measure('painting every frame');
await page.evaluate(() => ccall('ps_web_probe_paint_every_frame', null, ['boolean'], [false]));
await measure('painting changed frames only');
await browser.close();
await server.close();
