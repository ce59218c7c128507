// The browser build in a real browser: Debian's headless Chromium driven by playwright-core, on a
// phone-sized page with touch. tools/web-test.sh serves build/web and runs this with:
//   node tools/web-test.js --url http://127.0.0.1:PORT/ --chromium PATH --race PATH --work DIR [--seed N]
//     [--no-sandbox] [--measure SECONDS]
// It types a name on the page's keyboard, taps PLAY with a touch, holds the joystick with a touch
// until the race's panel, taps the panel's button, and checks: the printed race row is the row the
// native program prints for the same seed and the recorded input; the level the win stored
// survives a reload; a screenshot shows the HUD over a drawn scene; audio runs after the first
// touch; a hit vibrates; the page starts again with the network off, from its service worker.
// With --measure SECONDS it only measures: a race at 720 x 1280 (device pixel ratio 1), the stick
// held by a touch, for that many seconds after the start; the frame times are printed.
'use strict';
const { chromium } = require('playwright-core');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const opts = { seed: '1', measure: 0 };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i].replace(/^--/, '');
  if (a === 'no-sandbox') opts.noSandbox = true;
  else opts[a] = process.argv[++i];
}
const failures = [];
let passed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failures.push(what + (detail ? ': ' + detail : ''));
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (detail && !ok ? ' (' + detail + ')' : ''));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Canvas points of the 720 x 1280 reference (y down): the menu's name field, and a point in the
// joystick's floating zone (the lower part of the race screen: the ring jumps to the press).
const NAME_FIELD = [360, 610];
const STICK = [360, 1110];

// The native program plays the menu with its autopilot: its recorded taps are where a person
// taps PLAY and the result panel's button.
function nativeTaps() {
  const file = path.join(opts.work, 'pilot.json');
  execFileSync(opts.race, ['--headless', '--no-render', '--scene', 'menu', '--autopilot', '--races', '1',
    '--seed', opts.seed, '--record', file, '--data-dir', path.join(opts.work, 'pilot-data')], { stdio: 'ignore' });
  const taps = JSON.parse(fs.readFileSync(file, 'utf8')).events.filter((e) => e.tap).map((e) => e.tap);
  if (taps.length < 2) throw new Error('the native autopilot tapped ' + taps.length + ' times, not PLAY and a panel');
  return { play: taps[0], panel: taps[taps.length - 1] };
}

// What the file server has sent so far: its log's answered requests, by the files' sizes.
function served() {
  const files = [];
  let bytes = 0;
  for (const m of fs.readFileSync(opts.serverlog, 'utf8').matchAll(/"GET (\/[^ ?]*)\S* HTTP[^"]*" 200/g)) {
    const file = path.join(opts.web, m[1] === '/' ? 'index.html' : decodeURIComponent(m[1]));
    files.push(path.basename(file));
    bytes += fs.statSync(file).size;
  }
  return { bytes, files };
}

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.lines = [];
    page.on('console', (m) => this.lines.push(m.text()));
    page.on('pageerror', (e) => this.lines.push('pageerror: ' + e.message));
  }
  // A canvas reference point in page pixels (the canvas is the page's full width here).
  async point([x, y]) {
    const box = await this.page.locator('#canvas').boundingBox();
    const s = Math.min(box.width / 720, box.height / 1280);
    return { x: box.x + x * s, y: box.y + y * s };
  }
  // One touch event; `points` are the fingers still down after it, each {x, y, id}.
  async touches(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
  async touch(type, at) {
    await this.touches(type, type === 'touchEnd' ? [] : [{ x: at.x, y: at.y, id: 1 }]);
  }
  async tap(ref) {
    const at = await this.point(ref);
    await this.touch('touchStart', at);
    await sleep(80);
    await this.touch('touchEnd', at);
  }
  async waitForLine(re, from, seconds) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const i = this.lines.findIndex((l, n) => n >= from && re.test(l));
      if (i >= 0) return i;
      if (Date.now() > end) throw new Error('no line matching ' + re + ' within ' + seconds + ' s; the last: ' +
        this.lines.slice(-5).join(' | '));
      await sleep(100);
    }
  }
  async started() {
    await this.page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
    await sleep(1000);
  }
}

// The screenshot's pixels, read back through the page's own image decoder: how many colours it
// has, and the share of the top HUD band that is the HUD's dark plate and its white text.
async function pixelStats(page, png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const img = await createImageBitmap(blob);
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
    let dark = 0, white = 0, n = 0;
    const band = Math.round(img.height * 0.17);
    for (let y = 0; y < band; y++) for (let x = Math.round(img.width * 0.15); x < img.width * 0.85; x++) {
      const i = (y * img.width + x) * 4;
      const max = Math.max(d[i], d[i + 1], d[i + 2]);
      if (max < 70) dark++;
      if (d[i] > 235 && d[i + 1] > 235 && d[i + 2] > 235) white++;
      n++;
    }
    return { width: img.width, height: img.height, colours: colours.size, dark: dark / n, white: white / n };
  }, png.toString('base64'));
}

async function main() {
  fs.mkdirSync(opts.work, { recursive: true });
  if (opts.measure > 0) {
    await measure();
    return;
  }
  const taps = nativeTaps();
  const browser = await chromium.launch({
    executablePath: opts.chromium,
    args: (opts.noSandbox ? ['--no-sandbox'] : []).concat(['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required']),
  });
  const context = await browser.newContext({
    viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
  });
  // The phone's vibration call, counted (a desktop browser has none to feel).
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const game = new Game(page, cdp);

  // First load: everything over the network, counted.
  await page.goto(opts.url + 'index.html?json&seed=' + opts.seed + '&record=/tmp/run.json&trace=/tmp/trace.jsonl');
  await game.started();
  const firstLoad = served();
  check(firstLoad.bytes <= 10e6, 'the first load is at most 10 MB', (firstLoad.bytes / 1e6).toFixed(2) + ' MB');
  const menuAt = game.lines.length;
  check(/renderer: .*in a window/.test(game.lines.join('\n')), 'the page draws into its canvas with WebGL 2');
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(canvas[0] === 720 && canvas[1] === 1280, 'the canvas has the screen\'s device pixels (360 x 640 at 2)',
    canvas.join(' x '));

  // Name entry on the phone's keyboard: the field focuses the page's text input.
  await game.tap(NAME_FIELD);
  await sleep(500);
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.tagName);
  check(focused === 'INPUT', 'tapping the name field focuses a text input (the phone keyboard opens)', focused);
  await page.keyboard.type('Ann');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('na');
  await sleep(500);
  await game.tap(taps.play);
  await game.waitForLine(/^envir/, menuAt, 30);
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  check(audio === 'running', 'audio runs after the first touch', audio);

  // The race: the joystick held straight ahead with one finger, a second finger tapping the
  // screen's top half meanwhile (it must not move the stick), until the result panel.
  const stick = await game.point(STICK);
  await game.touch('touchStart', stick);
  await sleep(200);
  await game.touch('touchMove', { x: stick.x, y: stick.y - 120 });
  const held = { x: stick.x, y: stick.y - 120, id: 1 };
  const raceAt = game.lines.length;
  const started = Date.now();
  let shot = null;
  let second = false;
  let rowLine = -1;
  while (rowLine < 0 && Date.now() < started + 600000) {
    await sleep(500);
    rowLine = game.lines.findIndex((l, n) => n >= raceAt && l.startsWith('{"environment"'));
    if (!second && Date.now() > started + 6000) {
      const top = await game.point([200, 420]);
      await game.touches('touchStart', [held, { x: top.x, y: top.y, id: 2 }]);
      await sleep(300);
      // The first finger stays down: the event lists the fingers left, and the second lifts.
      await game.touches('touchMove', [held]);
      second = true;
    }
    if (!shot && Date.now() > started + 25000) {
      shot = await page.screenshot();
      fs.writeFileSync(path.join(opts.work, 'race.png'), shot);
    }
  }
  await game.touch('touchEnd', stick);
  if (rowLine < 0) throw new Error('no race row within 600 s; the last lines: ' + game.lines.slice(-5).join(' | '));
  const row = JSON.parse(game.lines[rowLine]);
  check(row.outcome === 'win', 'the held stick wins the race', game.lines[rowLine]);

  // The panel's button stores the progress and starts the next race.
  const panelAt = game.lines.length;
  for (let i = 0; i < 20 && game.lines.findIndex((l, n) => n >= panelAt && /^envir/.test(l)) < 0; i++) {
    await game.tap(taps.panel);
    await sleep(1000);
  }
  const nextLine = game.lines[await game.waitForLine(/^envir/, panelAt, 10)];
  await page.waitForFunction(() => Module.pageSaves > 0 && !Module.pageSaving, null, { timeout: 10000 });
  const recording = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/tmp/run.json')));
  fs.writeFileSync(path.join(opts.work, 'run.json'), recording);
  const events = JSON.parse(recording).events;
  check(events.filter((e) => e.release).length === 1 && events.filter((e) => e.stick).length >= 1,
    'a second finger leaves the held joystick alone (one hold, one release)',
    JSON.stringify(events.filter((e) => e.stick || e.release)));
  let typed = '';
  for (const e of events) {
    if (e.text) typed += e.text;
    else if (e.key === 'Backspace') typed = typed.slice(0, -1);
  }
  check(typed === 'Anna', 'the name typed on the page\'s keyboard reached the game', JSON.stringify(typed));
  const vibrations = await page.evaluate(() => window.vibrations);
  check(row.hits === 0 || vibrations.includes(50), 'each hit of the player vibrates for 50 ms',
    'hits ' + row.hits + ', vibrations ' + JSON.stringify(vibrations));

  // The native program replays the recording: the same row, and the same next race.
  const webTrace = (await page.evaluate(() => new TextDecoder().decode(FS.readFile('/tmp/trace.jsonl')))).split('\n');
  const nativeOut = execFileSync(opts.race, ['--headless', '--no-render', '--json', '--input',
    path.join(opts.work, 'run.json'), '--trace', path.join(opts.work, 'native-trace.jsonl'),
    '--data-dir', path.join(opts.work, 'native-data')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const nativeRow = nativeOut.split('\n').find((l) => l.startsWith('{"environment"'));
  check(nativeRow === game.lines[rowLine], 'the race row is the native program\'s for the same seed and input',
    'web ' + game.lines[rowLine] + ' native ' + nativeRow);
  // Frame by frame: the flight trace (bodies, clock, generator, runners, and its state hash, in
  // the shortest float text) is the native one's, up to the load where the native replay ends.
  // Trailing spaces are the trace file's padding (a line never straddles a page of the file, and
  // the browser's file system has other pages than the native one), not part of the frame.
  const nativeTrace = fs.readFileSync(path.join(opts.work, 'native-trace.jsonl'), 'utf8').split('\n').filter(Boolean);
  const parted = nativeTrace.findIndex((line, i) => (webTrace[i] ?? '').trimEnd() !== line.trimEnd());
  check(nativeTrace.length > 1000 && parted < 0, 'every frame of the trace is the native one\'s (' +
    nativeTrace.length + ' frames)', parted < 0 ? '' : 'frame ' + parted + ' differs');

  // The screenshot of the race: a drawn scene under the HUD.
  const stats = await pixelStats(page, shot);
  check(stats.colours > 200, 'the frame is drawn (' + stats.colours + ' colours)');
  check(stats.dark > 0.15 && stats.white > 0.01, 'the HUD is over it (dark plate ' + (stats.dark * 100).toFixed(0) +
    ' %, white text ' + (stats.white * 100).toFixed(1) + ' % of the top band)');

  // A reload keeps the level the win stored (IndexedDB).
  await page.reload();
  await game.started();
  const reloadAt = game.lines.length;
  await game.tap(taps.play);
  const again = game.lines[await game.waitForLine(/^envir/, reloadAt, 30)];
  check(again === nextLine && nextLine !== game.lines[await game.waitForLine(/^envir/, menuAt, 1)],
    'the stored level survives a reload', 'after the win ' + JSON.stringify(nextLine) + ', after the reload ' +
    JSON.stringify(again));

  // Offline: the service worker has the whole build.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  let offline = true;
  try {
    await game.started();
  } catch (e) {
    offline = false;
  }
  const fromWorker = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /race\.(wasm|data|js)$/.test(e.name)).map((e) => e.name.split('/').pop() + ' ' + e.transferSize));
  check(offline,
    'the game starts again with the network off (service worker)', fromWorker.join(', '));
  await context.setOffline(false);
  console.log('first load: ' + (firstLoad.bytes / 1e6).toFixed(2) + ' MB from the server (' +
    firstLoad.files.join(', ') + '); the wasm ' + (fs.statSync(path.join(opts.web, 'race.wasm')).size / 1e6).toFixed(2) + ' MB');
  await browser.close();

  console.log(passed + ' passed, ' + failures.length + ' failed');
  process.exit(failures.length ? 1 : 0);
}

// Frame times of a race at 720 x 1280 (device pixel ratio 1) on the software renderer, from the
// browser's own frame callbacks, with the player's runner held running by a touch.
async function measure() {
  const browser = await chromium.launch({ executablePath: opts.chromium,
    args: (opts.noSandbox ? ['--no-sandbox'] : []).concat(['--enable-unsafe-swiftshader']) });
  const context = await browser.newContext({ viewport: { width: 720, height: 1280 }, deviceScaleFactor: 1,
    hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const game = new Game(page, await context.newCDPSession(page));
  await page.goto(opts.url + 'index.html?scene=2&seed=' + opts.seed);
  await game.started();
  const stick = await game.point(STICK);
  await game.touch('touchStart', stick);
  await sleep(200);
  await game.touch('touchMove', { x: stick.x, y: stick.y - 240 });
  await sleep(5000);
  const times = await page.evaluate((seconds) => new Promise((done) => {
    const t = [];
    let last = performance.now();
    const end = last + seconds * 1000;
    function frame(now) {
      t.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(frame);
      else done(t);
    }
    requestAnimationFrame(frame);
  }), Number(opts.measure));
  await browser.close();
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log('frame time at 720 x 1280 over ' + times.length + ' frames: median ' + at(0.5).toFixed(1) +
    ' ms (' + (1000 / at(0.5)).toFixed(1) + ' fps), slowest 5 % from ' + at(0.95).toFixed(1) + ' ms');
}

main().catch((e) => {
  console.log('FAIL ' + e.message);
  console.log(passed + ' passed, ' + (failures.length + 1) + ' failed');
  process.exit(1);
});
