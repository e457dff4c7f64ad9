// The page in a real browser (headless chromium): the menu is drawn, whole matches against the computer are
// played by mouse drags on a desktop window and by touch drags on a phone, a setting survives a reload, and two
// pages meet in a room of the real room server, which serves the page too, and play a whole match there, started
// from the page's address; a page whose room another server holds follows the redirect there.
//
// PS_WEB_PAGE: the folder of the page players load (default: build/web/page); PS_WEB_TEST_PAGE: the folder of the
// same page with the tests' hooks, which the tests play (default: build/web/test-page); PS_CHROMIUM: the browser
// (default: chromium); PS_SERVER: the room server's executable (default: the ci build's).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serveEcho} from './echo_server.mjs';
import {serveRedirecting} from './redirect_peer.mjs';
import {serveWithRoomServer} from './room_server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pageFolder = resolve(process.env.PS_WEB_PAGE || join(here, '..', '..', 'build', 'web', 'page'));
const testPageFolder = resolve(process.env.PS_WEB_TEST_PAGE || join(here, '..', '..', 'build', 'web', 'test-page'));
const browserPath = process.env.PS_CHROMIUM || '/usr/bin/chromium';

const desktop = {viewport: {width: 1280, height: 800}};
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const phoneLandscape = {...phone, viewport: {width: 844, height: 390}};

let server;
let echo;
let browser;

before(async () => {
  for (const folder of [pageFolder, testPageFolder]) {
    assert.ok(existsSync(join(folder, 'index.html')), `no page in ${folder}: run scripts/web.sh --test first`);
  }
  server = await serveWithRoomServer(testPageFolder);
  echo = await serveEcho();
  // Each launch runs on a new empty profile folder of its own, removed when the browser closes.
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  await echo?.close();
});

// Waits until the page has drawn its first frame.
const firstFrame = (page) =>
  page.waitForFunction(() => performance.getEntriesByName('ps-first-frame').length > 0, null, {timeout: 30000});
// Waits until a service worker controls the page, which then keeps a copy of it.
const keptOffline = (page) =>
  page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30000});

// A page of a new browser context with every console error and uncaught exception collected.
// The stored settings of a player who already answered the privacy pop-up (the file the page writes).
const answeredPrivacy = 'paper-soccer-settings 1\ni\tgdprconsent\t0\ni\tgdprfirst\t0\nchecksum\t6584717d3879cb46\n';

// With `countCanvas`, window.canvasCalls counts the page's drawing calls on 2D canvases and window.frameRequests its
// requests for animation frames (window.testAnimationFrame asks for one uncounted); with `recordTexts`,
// window.drawnTexts maps each text drawn on a canvas to the direction the canvas laid it out in.
async function open(options, address = server.url, {countCanvas = false, recordTexts = false} = {}) {
  const context = await browser.newContext(options);
  // The menu's tests start past the first start's privacy pop-up; what a test stores later stays.
  await context.addInitScript((settings) => {
    if (localStorage.getItem('paper-soccer-settings') === null) localStorage.setItem('paper-soccer-settings', settings);
  }, answeredPrivacy);
  if (countCanvas) {
    await context.addInitScript(() => {
      window.canvasCalls = 0;
      const drawing = CanvasRenderingContext2D.prototype;
      for (const name of ['fillRect', 'fill', 'stroke', 'drawImage', 'fillText', 'clearRect']) {
        const call = drawing[name];
        drawing[name] = function(...args) { ++window.canvasCalls; return call.apply(this, args); };
      }
      window.frameRequests = 0;
      const request = window.requestAnimationFrame.bind(window);
      window.testAnimationFrame = request;
      window.requestAnimationFrame = (callback) => { ++window.frameRequests; return request(callback); };
    });
  }
  if (recordTexts) {
    await context.addInitScript(() => {
      window.drawnTexts = new Map();
      const fillText = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function(text, ...rest) {
        window.drawnTexts.set(text, this.direction);
        return fillText.call(this, text, ...rest);
      };
    });
  }
  const page = await context.newPage();
  const errors = [];
  const logs = [];  // what the game logs
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.type() === 'log' || m.type() === 'warning') logs.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address);
  await firstFrame(page);
  return {context, page, errors, logs};
}

const probe = (page) => page.evaluate(() => JSON.parse(UTF8ToString(_ps_web_probe())));

// The probe's room hooks: `p` (from open) enters the private room `room` as `nick`; what its room service told;
// waiting until it told `entry`, then all it told.
const roomJoin = (p, room, nick) =>
  p.page.evaluate(([r, n]) => ccall('ps_web_probe_room_join', null, ['string', 'string'], [r, n]), [room, nick]);
const roomLog = (p) => p.page.evaluate(() => JSON.parse(UTF8ToString(_ps_web_probe_room_log())));
async function roomHeard(p, entry) {
  const end = Date.now() + 15000;
  for (;;) {
    const entries = await roomLog(p);
    if (entries.includes(entry)) return entries;
    if (Date.now() > end) throw new Error(`no "${entry}" in ${JSON.stringify(entries)}`);
    await p.page.waitForTimeout(50);
  }
}

// Waits until `check(state)` holds for the probe's state; the state.
async function until(page, check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await probe(page);
    if (check(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
    await page.waitForTimeout(50);
  }
}

const centre = (item) => ({x: item.r[0] + item.r[2] / 2, y: item.r[1] + item.r[3] / 2});

// The canvas' colour at a CSS point as [r, g, b].
const pixelAt = (page, point) => page.evaluate(({x, y}) => {
  const canvas = document.getElementById('canvas');
  const ratio = canvas.width / canvas.getBoundingClientRect().width;
  return Array.from(canvas.getContext('2d').getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data.slice(0, 3));
}, point);

// One drag of `length` CSS pixels from `from` in direction `d` (0 up, clockwise), by mouse or by touch.
const kDirections = [[0, -1], [1, -1], [1, 0], [1, 1], [0, 1], [-1, 1], [-1, 0], [-1, -1]];
async function drag(page, touch, from, d, length) {
  const [dx, dy] = kDirections[d];
  const scale = length / Math.hypot(dx, dy);
  const steps = 8;
  if (!touch) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= steps; ++i) await page.mouse.move(from.x + dx * scale * i / steps, from.y + dy * scale * i / steps);
    await page.mouse.up();
    return;
  }
  const cdp = await page.context().newCDPSession(page);
  const at = (i) => [{x: from.x + dx * scale * i / steps, y: from.y + dy * scale * i / steps, id: 1}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: at(0)});
  for (let i = 1; i <= steps; ++i) await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: at(i)});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

async function tap(page, touch, point) {
  if (touch) await page.touchscreen.tap(point.x, point.y); else await page.mouse.click(point.x, point.y);
}

// Taps through the menu's panels, letting each slide (half a second) end before the next tap.
async function throughMenu(page, touch, names) {
  for (const name of names) {
    await until(page, (s) => s.items[name], `the menu's ${name}`);
    await page.waitForTimeout(700);
    const state = await until(page, (s) => s.items[name], `the menu's ${name}`);
    await tap(page, touch, centre(state.items[name]));
  }
}

// Plays random legal steps of the match on the page, each made by `step(state, d)`, until it ends; checks that each
// step went the way it was given.
async function playToTheEnd(page, step) {
  let state = await until(page, (s) => s.match && !s.match.gameEnded && s.match.canControl, 'the match to start');
  let made = 0;
  while (!state.match.gameEnded) {
    assert.ok(++made < 400, 'the match does not end');
    const {legal, ball, steps, board} = state.match;
    assert.ok(legal.length > 0, `no legal step while the human may act: ${JSON.stringify(state)}`);
    const d = legal[Math.floor(Math.random() * legal.length)];
    await step(state, d);
    state = await until(page, (s) => s.match.steps !== steps || s.match.gameEnded, `step ${d} to be made`);
    // Screen y grows downwards, the board's upwards.
    const [dx, dy] = kDirections[d];
    const segment = state.match.board.split(' ')[board === '' ? 0 : board.split(' ').length];
    assert.equal(segment.split(':')[0], `${ball[0]},${ball[1]}>${ball[0] + dx},${ball[1] - dy}`, `step ${d}`);
    state = await until(page, (s) => s.match.gameEnded || s.match.canControl, 'the human to move again', 60000);
  }
  assert.ok([1, 2].includes(state.match.winner), `a winner: ${JSON.stringify(state.match)}`);
}

// Starts a match against the computer from the menu and plays random legal steps by drags until it ends.
async function playMatch(page, touch) {
  await throughMenu(page, touch, ['PlayButton', 'QuickGameButton', 'StartSinglePlayer']);
  const viewport = page.viewportSize();
  const middle = {x: viewport.width / 2, y: viewport.height / 2};
  await playToTheEnd(page, (state, d) => {
    const length = Math.min(4 * state.cssPerCm, viewport.height * 0.4);  // past the 3 cm threshold
    return drag(page, touch, middle, d, length);
  });
  return until(page, (s) => s.items.PlayAgainButton && s.items.BackToMenuButton, 'the end panel', 10000);
}

// Plays the match on the page by tapping the ball's neighbours until it ends.
const playMatchByTaps = (page) => playToTheEnd(page, (state, d) => {
  const [x, y] = state.match.neighbours[d];
  return page.touchscreen.tap(x, y);
});

describe('the page', () => {
  test('draws the menu with no error in the console', async () => {
    const {context, page, errors} = await open(desktop);
    const state = await until(page, (s) => s.items.PlayButton && s.items.MuteToggle, 'the menu');
    assert.equal(state.scene, 'MainMenu');
    // The loading screen is gone once the menu is drawn.
    await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none');
    // The buttons' light faces on the dark green, which fills a wide window to its edges.
    const button = await pixelAt(page, centre(state.items.PlayButton));
    const above = await pixelAt(page, {x: 640, y: state.items.PlayButton.r[1] - 12});
    const side = await pixelAt(page, {x: 5, y: 400});
    assert.ok(button.every((c) => c > 200), `button face ${button}`);
    assert.ok(above[1] > above[0] + 20 && above[1] > above[2] + 20, `menu background ${above}`);
    assert.ok(side[1] > side[0] + 20 && side[1] > side[2] + 20, `menu background at the edge ${side}`);
    // The labels are drawn: dark pixels of the caption across the middle of the button.
    const row = [];
    const {x, y} = centre(state.items.PlayButton);
    for (let dx = -40; dx <= 40; dx += 2) row.push(await pixelAt(page, {x: x + dx, y}));
    assert.ok(row.some((c) => c[0] < 120), 'the button has no caption');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a whole match against the computer by mouse drags on a desktop window', async () => {
    const {context, page, errors} = await open(desktop);
    await playMatch(page, false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a whole match against the computer by touch drags on a phone', async () => {
    const {context, page, errors} = await open(phone);
    const state = await until(page, (s) => s.items.PlayButton, 'the menu');
    // A phone is filled: the game's screen is the whole canvas.
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(canvas, [390 * 3, 844 * 3]);
    assert.ok(state.cssPerCm > 60, `a phone's centimetre in CSS pixels: ${state.cssPerCm}`);
    await playMatch(page, true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const [shape, options] of [['portrait', phone], ['landscape', phoneLandscape]]) {
    test(`a whole match against the computer by tapping the points on a phone in ${shape}`, async () => {
      const {context, page, errors} = await open(options, `${server.url}?mode=single`);
      await playMatchByTaps(page);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('after a match its replay is analysed in the page a position a frame, with its graph and summary', async () => {
    const {context, page, errors} = await open(phone);
    await playMatch(page, true);
    let state = await until(page, (s) => s.items.WatchAgainButton, 'the end panel\'s Watch again');
    await tap(page, true, centre(state.items.WatchAgainButton));
    state = await until(page, (s) => s.scene === 'Replay' && s.items.AnalyseButton, 'the replay');
    await page.waitForTimeout(300);
    await tap(page, true, centre(state.items.AnalyseButton));
    const running = await until(page, (s) => s.items.AnalyseProgress, 'the analysis to run');
    assert.equal(running.items.AnalyseButtonText.t, 'Stop');
    const done = await until(page, (s) => s.items.ReplaySummary1 && !s.items.AnalyseProgress, 'the analysis to end', 120000);
    assert.ok(done.frame > running.frame + 1, `frames went on while it ran: ${running.frame} to ${done.frame}`);
    assert.equal(done.items.AnalyseButtonText.t, 'Analyse');
    for (const line of [done.items.ReplaySummary1.t, done.items.ReplaySummary2.t]) {
      assert.match(line, /^\S.* Accuracy +\d+% +\?\? \d+ +\? \d+ +\?! \d+$/, line);
    }
    assert.equal(done.items.ReplayPlayers, undefined, 'the summary takes the names\' place');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('after one visit the page plays two players offline, and online play says it needs the network', async () => {
    const {context, page, errors} = await open(phone);
    await keptOffline(page);
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    await throughMenu(page, true, ['PlayButton']);
    // Told why rather than a spinner.
    await until(page, (s) => s.items.OnlineProblemText?.t === 'No internet connection', 'the online entry\'s line');
    await throughMenu(page, true, ['TwoPlayersButton', 'StartHotseat']);
    const state = await until(page, (s) => s.match?.canControl && !s.match.gameEnded, 'the two players\' match');
    const [x, y] = state.match.neighbours[state.match.legal[0]];
    await page.touchscreen.tap(x, y);
    await until(page, (s) => s.match.steps === state.match.steps + 1, 'a step offline');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a new build of the page replaces the copy kept for offline visits', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'ps-page-'));
    cpSync(testPageFolder, folder, {recursive: true});
    const own = await serveWithRoomServer(folder);
    try {
      const {context, page, errors} = await open(phone, own.url);
      await keptOffline(page);
      const kept = () => page.evaluate(() => caches.keys());
      const first = await kept();
      assert.equal(first.length, 1, JSON.stringify(first));
      assert.match(first[0], /^paper-soccer-[0-9a-f]{16}$/);
      // The next build: a changed page, and its worker written again as the build writes it.
      const index = join(folder, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('</body>', '<!-- the next build -->\n</body>'));
      await new Promise((done, fail) => execFile('cmake', [`-DPAGE=${folder}`,
        `-DTEMPLATE=${join(here, '..', '..', 'apps', 'web', 'service_worker.js')}`, '-P',
        join(here, '..', '..', 'apps', 'web', 'make_service_worker.cmake')], (error) => (error ? fail(error) : done())));
      await page.reload();
      const end = Date.now() + 30000;
      let now = first;
      while ((now.length !== 1 || now[0] === first[0]) && Date.now() < end) {
        await page.waitForTimeout(100);
        now = await kept();
      }
      assert.equal(now.length, 1, `one copy: ${JSON.stringify(now)}`);
      assert.notEqual(now[0], first[0], 'a copy of its own for the new build');
      await page.reload();
      await firstFrame(page);
      assert.match(await page.content(), /the next build/);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await own.close();
      rmSync(folder, {recursive: true, force: true});
    }
  });

  test('the menu music starts with the first click, as browsers allow', async () => {
    const {context, page, errors} = await open(desktop);
    const cdp = await context.newCDPSession(page);
    const states = [];
    const nodes = [];
    // The sounds are decoded in an offline context from the start; only a realtime one makes them heard.
    const realtime = (e) => { if (e.context.contextType === 'realtime') states.push(e.context.contextState); };
    cdp.on('WebAudio.contextCreated', realtime);
    cdp.on('WebAudio.contextChanged', realtime);
    cdp.on('WebAudio.audioNodeCreated', (e) => nodes.push(e.node.nodeType));
    await cdp.send('WebAudio.enable');
    await page.waitForTimeout(300);
    assert.deepEqual(states, [], 'no sound before the player acts');
    await page.mouse.click(20, 20);
    const end = Date.now() + 5000;
    while (!(states.includes('running') && nodes.includes('AudioBufferSource')) && Date.now() < end) await page.waitForTimeout(50);
    assert.ok(states.includes('running'), `the output runs: ${states}`);
    assert.ok(nodes.includes('AudioBufferSource'), `the music plays: ${nodes}`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the browser language picks the menu language', async () => {
    const {context, page, errors} = await open({...desktop, locale: 'de-DE'});
    const state = await until(page, (s) => s.items.PlayButtonText, 'the menu');
    assert.equal(state.items.PlayButtonText.t, 'Spielen');
    assert.equal(state.items.LanguageCaption.t, 'Deutsch');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the canvas follows a rotation of the phone', async () => {
    const {context, page, errors} = await open(phone);
    await until(page, (s) => s.items.PlayButton, 'the menu');
    const size = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    await page.setViewportSize({width: 844, height: 390});
    // Turned sideways the menu folds into two columns over the whole page, its green to the edges: Play on the
    // left, Help on the right.
    const state = await until(page, (s) => s.items.HelpButton && centre(s.items.HelpButton).x > 422,
                              'the menu laid out lying');
    assert.deepEqual(await size(), [844 * 3, 390 * 3]);
    const edge = await pixelAt(page, {x: 5, y: 380});
    assert.ok(edge[1] > edge[0] + 20 && edge[1] > edge[2] + 20, `menu background at the edge ${edge}`);
    assert.ok(centre(state.items.PlayButton).x < 422, `folded: ${JSON.stringify(state.items.PlayButton)}`);
    await page.setViewportSize({width: 390, height: 844});
    await until(page, (s) => s.items.HelpButton && centre(s.items.HelpButton).x < 390, 'the upright column again');
    assert.deepEqual(await size(), [390 * 3, 844 * 3]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a WebSocket connection carries binary messages both ways and tells how it ended', async () => {
    const {context, page, errors} = await open(desktop);
    const socketUrl = echo.url;
    const log = () => page.evaluate(() => JSON.parse(UTF8ToString(_ps_web_probe_socket_log())));
    const run = async (url, message) => {
      await page.evaluate(([u, m]) => ccall('ps_web_probe_socket', null, ['string', 'string'], [u, m]), [url, message]);
      const end = Date.now() + 10000;
      while (!(await log()).some((e) => e.startsWith('close:')) && Date.now() < end) await page.waitForTimeout(50);
      return log();
    };
    const message = 'turn 1 \u00fcber \u00ff';
    assert.deepEqual(await run(socketUrl, message), ['open', `binary:${message}`, 'close:1000:done']);
    // Nothing listens there: the connection never opens and says so.
    const refused = await run('ws://127.0.0.1:9/echo', 'x');
    assert.deepEqual(refused, ['close:1006:']);
    assert.deepEqual(errors.filter((e) => !/WebSocket connection to .* failed/.test(e)), []);
    await context.close();
  });

  test('the menu shows every script through the browser\'s fonts', async () => {
    // Latin with accents, Cyrillic, Japanese and traditional Chinese, none of them from a font the page ships.
    const cases = [['fr-FR', 'Jouer'], ['ru-RU', null], ['ja-JP', null], ['zh-TW', null]];
    for (const [locale, expected] of cases) {
      const {context, page, errors} = await open({...desktop, locale});
      const state = await until(page, (s) => s.items.PlayButtonText, `the menu in ${locale}`);
      const label = state.items.PlayButtonText.t;
      if (expected) assert.equal(label, expected);
      assert.ok(label && !/^[ -~]*$/.test(label) === !expected, `${locale}: "${label}"`);
      // Dark glyph pixels across the button's middle.
      const {x, y} = centre(state.items.PlayButton);
      let dark = 0;
      for (let dx = -60; dx <= 60; dx += 2) if ((await pixelAt(page, {x: x + dx, y}))[0] < 120) ++dark;
      assert.ok(dark > 3, `${locale}: "${label}" is not drawn`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('on a device set to Arabic the rating pop-up is drawn right to left, the menu in English left to right', async () => {
    const {context, page, errors} = await open({...desktop, locale: 'ar-EG'}, server.url, {recordTexts: true});
    const menu = await until(page, (s) => s.items.RateButton, 'the menu');
    await page.waitForTimeout(700);
    await page.mouse.click(centre(menu.items.RateButton).x, centre(menu.items.RateButton).y);
    const state = await until(page, (s) => s.items.RateTitle?.t && s.items.RateMessage?.t, 'the rating pop-up');
    // The question ends with the game's name and an Arabic question mark, which only a right-to-left line puts
    // at its left end.
    const title = state.items.RateTitle.t;
    assert.match(title, /^هل .*Paper Soccer؟$/);
    const message = state.items.RateMessage.t;
    await page.waitForFunction((t) => t.every((x) => window.drawnTexts.has(x)), [title, message], {timeout: 20000});
    const directions = await page.evaluate(() => Object.fromEntries(window.drawnTexts));
    assert.equal(directions[title], 'rtl');
    assert.equal(directions[message], 'rtl');
    assert.equal(directions.English, 'ltr');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('unreadable stored settings are put aside and the game starts from its defaults', async () => {
    const context = await browser.newContext(desktop);
    await context.addInitScript(() => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('paper-soccer-settings', 'not a settings table');
      }
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.url);
    await firstFrame(page);
    const state = await until(page, (s) => s.items.MuteToggle, 'the menu');
    assert.equal(state.items.MuteToggle.p, 'sound_on');
    const stored = await page.evaluate(() => [localStorage.getItem('paper-soccer-settings.damaged'),
                                              localStorage.getItem('paper-soccer-settings')]);
    assert.equal(stored[0], 'not a settings table');
    // A fresh table: only the countries the first start drew, kept for the next start.
    assert.match(stored[1], /^paper-soccer-settings 1\n/);
    assert.match(stored[1], /\ns\tCountryP1\t/);
    assert.doesNotMatch(stored[1], /not a settings table/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the mute switch survives a reload', async () => {
    const {context, page, errors} = await open(desktop);
    let state = await until(page, (s) => s.items.MuteToggle, 'the menu');
    assert.equal(state.items.MuteToggle.p, 'sound_on');
    await tap(page, false, centre(state.items.MuteToggle));
    await until(page, (s) => s.items.MuteToggle.p === 'sound_off', 'the switch to turn off');
    await page.reload();
    await firstFrame(page);
    // The first frames may show the switch before it has read the stored choice; a lost choice never shows off.
    state = await until(page, (s) => s.items.MuteToggle && s.items.MuteToggle.p === 'sound_off',
                        'the switch to come back turned off after the reload', 8000);
    assert.equal(state.items.MuteToggle.p, 'sound_off');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('two pages meet in a named room of the server that served them and hear each other', async () => {
    const first = await open(desktop);
    const second = await open(phone);
    const room = `probe-room-${process.pid}-${Date.now()}`;
    const join = (p, nick) => roomJoin(p, room, nick);
    await join(first, 'Anna');
    const told = await roomHeard(first, `joined:${room}:1`);
    // The page found its server on its own host and port.
    assert.equal(told[0], `server:ws://127.0.0.1:${server.port}/`);
    await join(second, 'Bartek \u00f3');
    await roomHeard(second, `joined:${room}:2`);
    await roomHeard(second, 'players:Anna,Bartek \u00f3');
    await roomHeard(first, 'entered:Bartek \u00f3');
    // A player property and a room event travel from the first page to the second, and back. Codes 1 and 2 are
    // steps, which the server judges in the game's own rooms; these are codes it only relays.
    await first.page.evaluate(() => ccall('ps_web_probe_room_send', null, ['string', 'number', 'string'],
                                          ['{"country":"Poland"}', 5, '{"turn":1,"move":3}']));
    await roomHeard(second, 'properties:Anna:{"country":"Poland"}');
    await roomHeard(second, 'event:5:{"move":3,"turn":1}:Anna');
    await second.page.evaluate(() => ccall('ps_web_probe_room_send', null, ['string', 'number', 'string'],
                                           ['{"ready":true}', 6, '{"turn":2,"move":7}']));
    await roomHeard(first, 'properties:Bartek \u00f3:{"ready":true}');
    const firstLog = await roomHeard(first, 'event:6:{"move":7,"turn":2}:Bartek \u00f3');
    // Nobody hears its own event.
    assert.ok(!firstLog.some((e) => e.startsWith('event:5:')), JSON.stringify(firstLog));
    assert.deepEqual(first.errors, []);
    assert.deepEqual(second.errors, []);
    await first.context.close();
    await second.context.close();
  });

  test('a page whose room another server holds follows it there, twice at most, and its player notices nothing', async () => {
    // Stand-ins in front of the real server: c passes through, b sends room requests to c, a to b, d to a.
    const c = await serveRedirecting({port: server.port});
    const b = await serveRedirecting({port: server.port, elsewhere: c.socketUrl});
    const a = await serveRedirecting({port: server.port, elsewhere: b.socketUrl});
    const d = await serveRedirecting({port: server.port, elsewhere: a.socketUrl});
    const tag = `${process.pid}-${Date.now()}`;
    // What a client said or heard on a stand-in's WebSocket that carried its hello, but the clock's samples.
    const talk = (peer) => {
      const socket = peer.sockets.find((s) => s.said.some((m) => m.t === 'hello'));
      assert.ok(socket, `no hello reached ${peer.socketUrl}`);
      const told = (list) => list.filter((m) => m.t !== 'time');
      return {said: told(socket.said), heard: told(socket.heard)};
    };
    const host = await open(desktop);
    const guest = await open(phone, a.url);
    const far = await open(phone, d.url);
    try {
      const room = `moved-${tag}`;
      await roomJoin(host, room, 'Anna');
      await roomHeard(host, `joined:${room}:1`);
      // Two hops: a, then b, then c, which has the room's server behind it.
      await roomJoin(guest, room, 'Bartek');
      await roomHeard(guest, 'players:Anna,Bartek');
      await roomHeard(host, 'entered:Bartek');
      assert.deepEqual(await roomLog(guest), [`server:${a.socketUrl}`, 'connected', `joined:${room}:2`, 'players:Anna,Bartek']);
      const hops = [talk(a), talk(b), talk(c)];
      const welcome = hops[0].heard.find((m) => m.t === 'welcome');
      assert.ok(welcome?.user && welcome?.secret, JSON.stringify(hops[0]));
      const request = hops[0].said.find((m) => m.t === 'join_or_create');
      assert.equal(request?.room, room);
      assert.deepEqual(hops[0].heard.at(-1), {t: 'error', code: 'room_elsewhere', message: 'the room is held by another server',
                                              re: 'join_or_create', url: b.socketUrl});
      for (const [i, hop] of hops.slice(1).entries()) {
        // The same player says hello again with the identity it was given, and asks for the same room.
        const hello = hop.said.find((m) => m.t === 'hello');
        assert.equal(hello.user, welcome.user, `hop ${i + 2}`);
        assert.equal(hello.secret, welcome.secret, `hop ${i + 2}`);
        const again = hop.said.find((m) => m.t === 'join_or_create');
        assert.deepEqual({...again, id: undefined}, {...request, id: undefined}, `hop ${i + 2}`);
      }
      assert.ok(hops[2].heard.some((m) => m.t === 'joined' && m.room === room), JSON.stringify(hops[2]));
      // A third redirect is not followed: the join fails with its reason and the page stays connected.
      const farRoom = `far-${tag}`;
      await roomJoin(far, farRoom, 'Celina');
      await roomHeard(far, 'join failed:room_elsewhere');
      assert.deepEqual(await roomLog(far), [`server:${d.socketUrl}`, 'connected', 'join failed:room_elsewhere']);
      for (const p of [host, guest, far]) assert.deepEqual(p.errors, []);
    } finally {
      for (const p of [host, guest, far]) await p.context.close();
      for (const peer of [a, b, c, d]) await peer.close();
    }
  });

  test('two pages started from the page\'s address play a whole online match, each step by its own player', async () => {
    // A room of its own (at most 24 characters, as a room name may have).
    const room = `web-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
    const address = (nickname) => `${server.url}?mode=online&room=${encodeURIComponent(room)}&nickname=${nickname}`;
    // One by mouse on a desktop window, one by touch on a phone; the names come encoded both ways.
    const sides = [{...await open(desktop, address('Anna+K')), touch: false, nickname: 'Anna K'}];
    // The first waits in the private room the address named.
    await until(sides[0].page, (s) => s.items.WaitingRoomName?.t?.endsWith(`: ${room}`), 'the first page in its room');
    sides.push({...await open(phone, address(encodeURIComponent('Bartek \u00f3'))), touch: true, nickname: 'Bartek \u00f3'});
    const live = (s) => s.match && !s.match.gameEnded && s.match.me > 0;
    let states = [];
    for (const side of sides) states.push(await until(side.page, live, 'the online match to start', 30000));
    assert.deepEqual(states.map((s) => s.match.me).sort(), [1, 2], 'one host, one guest');
    for (const [i, side] of sides.entries()) {
      const me = states[i].match.me;
      const names = await until(side.page, (s) => s.items.Player1Name?.t && s.items.Player2Name?.t, 'both names');
      assert.equal(names.items[`Player${me}Name`].t, side.nickname);
      assert.equal(names.items[`Player${3 - me}Name`].t, sides[1 - i].nickname);
    }
    const lengths = states.map((s, i) => {
      const viewport = sides[i].page.viewportSize();
      return Math.min(4 * s.cssPerCm, viewport.height * 0.4);  // past the 3 cm threshold
    });
    let drags = 0;
    let waitingSince = Date.now();
    for (;;) {
      states = await Promise.all(sides.map((side) => probe(side.page)));
      if (states.some((s) => s.match.gameEnded)) break;
      const movers = states.map((s, i) => (s.match.canControl ? i : -1)).filter((i) => i >= 0);
      assert.ok(movers.length <= 1, `both pages may move: ${JSON.stringify(states.map((s) => s.match))}`);
      if (movers.length === 0) {
        // The step that passed the turn is on its way to the other page.
        assert.ok(Date.now() - waitingSince < 10000, `nobody may move: ${JSON.stringify(states.map((s) => s.match))}`);
        await sides[0].page.waitForTimeout(20);
        continue;
      }
      const i = movers[0];
      const {page, touch} = sides[i];
      const {legal, steps, player, me} = states[i].match;
      assert.equal(player, me, 'only the player to move has the control');
      assert.ok(legal.length > 0, `no legal step for the player to move: ${JSON.stringify(states[i].match)}`);
      assert.ok(++drags < 400, 'the match does not end');
      const viewport = page.viewportSize();
      const d = legal[Math.floor(Math.random() * legal.length)];
      await drag(page, touch, {x: viewport.width / 2, y: viewport.height / 2}, d, lengths[i]);
      await until(page, (s) => s.match.steps !== steps || s.match.gameEnded, `step ${d} to be made`);
      waitingSince = Date.now();
    }
    // Both pages end with the same board and the same winner.
    const ended = [];
    for (const side of sides) ended.push((await until(side.page, (s) => s.match.gameEnded, 'the end on both pages')).match);
    assert.ok([1, 2].includes(ended[0].winner), `a winner: ${JSON.stringify(ended[0])}`);
    assert.equal(ended[1].winner, ended[0].winner);
    assert.equal(ended[1].steps, ended[0].steps);
    assert.equal(ended[1].board, ended[0].board);
    assert.equal(ended[0].board.split(' ').length, drags, `one step a drag: ${ended[0].board}`);
    for (const side of sides) {
      assert.deepEqual(side.errors, []);
      await side.context.close();
    }
  });

  test('the online identity is kept in local storage of its own, never in the settings, and lasts across a reload', async () => {
    const data = mkdtempSync(join(tmpdir(), 'ps-web-data-'));
    const ranked = await serveWithRoomServer(testPageFolder, ['--data', data]);
    try {
      const room = `id-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
      const side = await open(phone, `${ranked.url}?mode=online&room=${room}`);
      const waiting = (s) => s.items.WaitingRoomName?.t?.endsWith(`: ${room}`);
      const kept = async () => {
        const end = Date.now() + 20000;
        for (;;) {
          const stored = await side.page.evaluate(() => [localStorage.getItem('paper-soccer-identity'),
                                                         localStorage.getItem('paper-soccer-settings')]);
          const user = /\ns\tUser\t([0-9a-f]{32})\n/.exec(stored[0] ?? '');
          const secret = /\ns\tSecret\t([0-9a-f]{64})\n/.exec(stored[0] ?? '');
          if (user && secret) return {user: user[1], secret: secret[1], settings: stored[1] ?? ''};
          if (Date.now() > end) throw new Error(`no identity kept: ${JSON.stringify(stored)}`);
          await side.page.waitForTimeout(50);
        }
      };
      await until(side.page, waiting, 'the page in its room');
      const first = await kept();
      assert.ok(!first.settings.includes(first.secret), 'the secret stays out of the settings');
      // The next visit says hello as the same player: the server welcomes it back with the same secret.
      await side.page.reload();
      await firstFrame(side.page);
      await until(side.page, waiting, 'the page in its room again');
      const again = await kept();
      assert.equal(again.user, first.user);
      assert.equal(again.secret, first.secret);
      assert.deepEqual(side.errors, []);
      await side.context.close();
    } finally {
      await ranked.close();
      rmSync(data, {recursive: true, force: true});
    }
  });

  test('a bad value in the page\'s address is named and the menu starts', async () => {
    const cases = [['?mode=online&room=abcdefghijklmnopqrstuvwxy', 'room must be at most 24 characters'],
                   ['?mode=network&v=2', 'mode must be single, hotseat or online, not "network"'],
                   ['?mode=online&nickname=%E2%82', 'nickname must be']];
    for (const [query, problem] of cases) {
      const {context, page, errors, logs} = await open(desktop, server.url + query);
      const state = await until(page, (s) => s.items.PlayButton, `the menu after ${query}`);
      assert.equal(state.scene, 'MainMenu');
      assert.ok(logs.some((line) => line.includes(`The page's address: ${problem}`)), `${query}: ${logs.join('\n')}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('a link with ?replay= opens the match\'s replay, and a refused one says why over the list of matches', async () => {
    const {context, page, errors} = await open(desktop, `${server.url}?replay=ps1-9x11-1-0.2.5-t2`);
    let state = await until(page, (s) => s.scene === 'Replay' && s.items.ReplayStep?.t === '0 / 3', 'the shared replay');
    await tap(page, false, centre(state.items.StepForwardButton));
    state = await until(page, (s) => s.items.ReplayStep?.t === '1 / 3', 'a step forward');
    assert.equal(state.items.ReplayPlayers.t, 'Player 1  -  Player 2');
    assert.deepEqual(errors, []);
    await context.close();

    const refused = await open(desktop, `${server.url}?replay=ps1-9x11-1-0.4`);
    state = await until(refused.page, (s) => s.items.MatchesRefusedText, 'the reason over the list');
    assert.equal(state.scene, 'MainMenu');
    assert.ok(state.items.MatchesRefusedText.t.includes('step 2: direction 4 runs along a drawn segment'),
              state.items.MatchesRefusedText.t);
    assert.ok(refused.logs.some((line) => line.includes('The page\'s address: replay')), refused.logs.join('\n'));
    assert.deepEqual(refused.errors, []);
    await refused.context.close();
  });

  test('a replay is copied as a link, and a match on the clipboard is pasted into the list of matches', async () => {
    const notation = 'ps1-9x11-2-4.3.2.-t1';
    const {context, page, errors} = await open({...desktop, permissions: ['clipboard-read', 'clipboard-write']},
                                               `${server.url}?replay=${notation}`);
    let state = await until(page, (s) => s.scene === 'Replay' && s.items.ShareButtonText?.t === 'Copy link', 'the replay');
    await tap(page, false, centre(state.items.ShareButton));
    await until(page, (s) => s.items.ShareButtonText?.t === 'Copied', 'the copy');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, `${new URL(server.url).origin}/?replay=${notation}`);

    await page.evaluate(() => navigator.clipboard.writeText('  ps1-3x3-1-4.4-g2\n'));
    await tap(page, false, centre(state.items.MenuButton));
    await throughMenu(page, false, ['MatchesButton', 'MatchesPaste']);
    state = await until(page, (s) => s.scene === 'Replay' && s.items.ReplayStep?.t === '0 / 2', 'the pasted replay');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the match being played when the page goes is in the list of matches on the next visit', async () => {
    const {context, page, errors} = await open(phone);
    await throughMenu(page, true, ['PlayButton', 'TwoPlayersButton', 'StartHotseat']);
    for (let step = 0; step < 2; ++step) {
      const state = await until(page, (s) => s.match?.canControl && !s.match.gameEnded, 'the two players\' match');
      const [x, y] = state.match.neighbours[state.match.legal[0]];
      await page.touchscreen.tap(x, y);
      await until(page, (s) => s.match.steps === state.match.steps + 1, `step ${step + 1}`);
    }
    // A page going leaves no frame to store it in: it is kept as the page is hidden or closed, and added on the
    // next visit.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const kept = await page.evaluate(() => localStorage.getItem('paper-soccer-matches-unfinished'));
    assert.ok(kept && /notation\tps1-9x11-[12]-/.test(kept), `kept when hidden: ${kept}`);
    await page.evaluate(() => localStorage.removeItem('paper-soccer-matches-unfinished'));
    await page.reload();
    await firstFrame(page);
    assert.equal(await page.evaluate(() => localStorage.getItem('paper-soccer-matches-unfinished')), null);
    await throughMenu(page, true, ['MatchesButton']);
    const state = await until(page, (s) => s.items.MatchRow0Result, 'the list of matches');
    assert.ok(/  -  /.test(state.items.MatchRow0Result.t), `an undecided match: ${state.items.MatchRow0Result.t}`);
    assert.equal(await page.evaluate(() => localStorage.getItem('paper-soccer-matches')), '1');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the page players load carries none of the tests\' hooks', async () => {
    const hooks = ['_ps_web_probe', 'ps_web_probe_socket', 'ps_web_probe_room_join'];
    const text = (folder) => ['index.js', 'index.wasm'].map((f) => readFileSync(join(folder, f)).toString('latin1')).join('\n');
    const released = text(pageFolder);
    const tested = text(testPageFolder);
    for (const hook of hooks) {
      assert.ok(tested.includes(hook), `the tests' page lacks ${hook}, so its absence below says nothing`);
      assert.ok(!released.includes(hook), `the page players load has ${hook}`);
    }
    // It runs on its own, without them.
    const own = await serveWithRoomServer(pageFolder);
    try {
      const {context, page, errors} = await open(desktop, own.url);
      const found = await page.evaluate((names) => names.filter((n) => typeof window[n] !== 'undefined' ||
                                                                     typeof Module[n] !== 'undefined' ||
                                                                     typeof Module[`_${n}`] !== 'undefined'), hooks);
      assert.deepEqual(found, []);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await own.close();
    }
  });

  test('held arrows and Enter or Space step, whatever the browser tells of repeats, modifiers and focus', async () => {
    const {context, page, errors} = await open(desktop, `${server.url}?mode=hotseat`);
    const cdp = await context.newCDPSession(page);
    const codes = {ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39, Enter: 13, Space: 32, Control: 17};
    const texts = {Enter: '\r', Space: ' '};
    const send = (type, name, {repeat = false, ctrl = false} = {}) => cdp.send('Input.dispatchKeyEvent', {
      type, key: name === 'Space' ? ' ' : name, code: name === 'Control' ? 'ControlLeft' : name,
      windowsVirtualKeyCode: codes[name], autoRepeat: repeat, modifiers: ctrl ? 2 : 0,
      ...(type === 'keyDown' && texts[name] ? {text: texts[name]} : {}),
    });
    const down = (name, options) => send('keyDown', name, options);
    const up = (name, options) => send('keyUp', name, options);
    const hold = async (name, repeats) => {
      await down(name);
      for (let i = 0; i < repeats; ++i) await down(name, {repeat: true});
    };
    // Each case holds its keys and presses Enter or Space; the step goes from the ball to a fresh point, and the
    // keys still held go up once it is made.
    const cases = [
      ['two held arrows, repeating, and Enter', [1, 1], async () => {
        await hold('ArrowUp', 3);
        await hold('ArrowRight', 3);
        await down('Enter');
        await up('Enter');
      }, ['ArrowUp', 'ArrowRight']],
      ['a held arrow and Space', [1, 0], async () => {
        await hold('ArrowRight', 2);
        await down('Space');
        await up('Space');
      }, ['ArrowRight']],
      ['an arrow let go while Ctrl is down aims no more', [0, 1], async () => {
        await down('ArrowLeft');
        await down('Control', {ctrl: true});
        await up('ArrowLeft', {ctrl: true});
        await up('Control');
        await hold('ArrowUp', 1);
        await down('Enter');
        await up('Enter');
      }, ['ArrowUp']],
      ['an arrow held when the page lost the keyboard aims no more', [0, 1], async () => {
        await hold('ArrowRight', 1);
        // Let go in another window: its key-up never comes here.
        await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
        await hold('ArrowUp', 1);
        await down('Enter');
        await up('Enter');
      }, ['ArrowUp']],
      ['an arrow already down when the page got the keyboard aims from its first repeat', [-1, 0], async () => {
        await down('ArrowLeft', {repeat: true});
        await down('Enter');
        await up('Enter');
      }, ['ArrowLeft']],
    ];
    for (const [what, [dx, dy], press, held] of cases) {
      const state = await until(page, (s) => s.match?.canControl && !s.match.gameEnded, `the match before: ${what}`);
      const {steps, ball, legal} = state.match;
      assert.ok(legal.includes([[0, 1], [1, 1], [1, 0], [1, -1], [0, -1], [-1, -1], [-1, 0], [-1, 1]]
        .findIndex(([x, y]) => x === dx && y === dy)), `${what}: the step is not legal from ${ball}`);
      await press();
      const after = await until(page, (s) => s.match.steps !== steps, `${what}: a step`);
      assert.deepEqual([after.match.ball[0] - ball[0], after.match.ball[1] - ball[1]], [dx, dy], what);
      for (const name of held) await up(name);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a page at rest paints nothing and runs a frame only now and then, and a drag wakes it', async () => {
    const {context, page, errors} = await open(desktop, `${server.url}?mode=hotseat`, {countCanvas: true});
    const settled = await until(page, (s) => s.match?.canControl && s.resting, 'the match screen at rest');
    // What the match's start left due has run once two resting frames have passed.
    const state = await until(page, (s) => s.resting && s.frame >= settled.frame + 2, 'two frames at rest');
    // 120 of the browser's animation frames pass, counted by the page.
    const rest = await page.evaluate(() => new Promise((done) => {
      const read = () => JSON.parse(UTF8ToString(_ps_web_probe()));
      const start = {probe: read(), calls: window.canvasCalls, requests: window.frameRequests, at: performance.now()};
      let left = 120;
      const tick = () => {
        if (--left > 0) return window.testAnimationFrame(tick);
        const end = read();
        done({frames: end.frame - start.probe.frame, painted: end.painted - start.probe.painted,
              calls: window.canvasCalls - start.calls, requests: window.frameRequests - start.requests,
              seconds: (performance.now() - start.at) / 1000});
      };
      window.testAnimationFrame(tick);
    }));
    assert.equal(rest.calls, 0, `drawing calls at rest: ${JSON.stringify(rest)}`);
    assert.equal(rest.painted, 0, JSON.stringify(rest));
    // Twice a second, for what the game polls, and never once an animation frame.
    assert.ok(rest.frames >= 1 && rest.frames <= 1 + 3 * rest.seconds, `frames at rest: ${JSON.stringify(rest)}`);
    // The page asks the browser for an animation frame only for the frames it runs.
    assert.ok(rest.requests <= rest.frames + 1, `animation frames asked for at rest: ${JSON.stringify(rest)}`);
    const viewport = page.viewportSize();
    const calls = await page.evaluate(() => window.canvasCalls);
    await drag(page, false, {x: viewport.width / 2, y: viewport.height / 2}, state.match.legal[0], 4 * state.cssPerCm);
    const moved = await until(page, (s) => s.match.steps !== state.match.steps && s.painted > state.painted, 'the step');
    assert.ok(await page.evaluate(() => window.canvasCalls) > calls, 'the step is drawn');
    await until(page, (s) => s.resting && s.frame > moved.frame, 'rest after the step');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the measuring tool runs through', async () => {
    const output = await new Promise((done, fail) => {
      execFile(process.execPath, [join(here, 'measure.mjs'), '--quick', pageFolder, testPageFolder],
               {env: {...process.env, PS_CHROMIUM: browserPath}, timeout: 180000},
               (error, stdout, stderr) => (error ? fail(new Error(`${error.message}\n${stdout}\n${stderr}`)) : done(stdout)));
    });
    assert.match(output, /gzipped bytes sent: .*"\/index\.wasm":\d+.* total \d+/);
    assert.match(output, /painting changed frames only: match screen at rest for [\d.]+ s: \d+ frames, 0 painted/);
  });
});
