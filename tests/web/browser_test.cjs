'use strict';
// The browser half of browser_test.sh: drives headless Chromium through the page with
// puppeteer-core. Arguments: the served folder's URL and tests/golden.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {FINGER, FLIGHT_CONTROLS, SCREENS, meets, turned: turnedBy} = require('./screens.cjs');

const [base, goldenDir] = process.argv.slice(2);
const {check, failures, sleep, launch, run} = require('./harness.cjs');


async function open(browser, query) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto(base + '/index.html' + query);
  return page;
}

const state = (page) => page.evaluate(() => window.volantisPage && window.volantisPage.state);

// Waits until the page's state is one of `wanted`; false (with what was seen) otherwise.
async function waitState(page, wanted, seconds) {
  const until = Date.now() + seconds * 1000;
  let s;
  while (Date.now() < until) {
    s = await state(page);
    if (wanted.includes(s)) return true;
    if (s === 'failed' && !wanted.includes('failed')) break;
    await sleep(50);
  }
  const text = await page.evaluate(() => document.getElementById('message-text').textContent);
  console.log(`  the page is "${s}", not ${wanted.join(' or ')}: ${text}`);
  return false;
}

const traceRows = (page) =>
  page.evaluate(() => (window.volantisPage.records.trace || []).slice());
const column = (row, name) => Number(row.split(',')[TRACE_COLUMNS.indexOf(name)]);
const TRACE_COLUMNS = fs.readFileSync(path.join(goldenDir, 'flight.csv'), 'utf8')
  .split('\n')[0].split(',');

// Holds a key for a while and gives back the trace rows of the ticks meanwhile.
async function hold(page, key, ms) {
  const before = (await traceRows(page)).length;
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
  await sleep(50);
  return (await traceRows(page)).slice(before);
}
const canvasPicture = (page) =>
  page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));

// While the program loads the page tells how much of it has come; it names itself to search
// engines.
async function loading(browser) {
  console.log('-- the page while it loads');
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.toldTexts = [];
    document.addEventListener('DOMContentLoaded', () => {
      const text = document.getElementById('status-text');
      new MutationObserver(() => window.toldTexts.push(text.textContent))
        .observe(text, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.goto(base + '/index.html');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  const seen = await page.evaluate(() => ({texts: window.toldTexts, loaded: window.volantisPage.loaded,
    total: window.volantisPage.loadTotal,
    description: (document.querySelector('meta[name=description]') || {}).content || ''}));
  const whole = ['volantis.js', 'volantis.wasm', 'volantis.data']
    .reduce((sum, f) => sum + fs.statSync(path.join(process.env.WEB, f)).size, 0);
  const counts = seen.texts.map((t) => /([\d.]+) of ([\d.]+) MB/.exec(t)).filter(Boolean);
  check(seen.total === whole && seen.loaded === whole && counts.length >= 2 &&
        counts[counts.length - 1][1] === counts[counts.length - 1][2] &&
        Number(counts[0][1]) < Number(counts[0][2]),
        `the loading screen counts the bytes of the whole program (${seen.loaded} of ${seen.total}; ` +
        `told "${seen.texts[0]}" ... "${seen.texts[seen.texts.length - 1]}")`);
  check(seen.description.length >= 50, `the page has a meta description ("${seen.description}")`);
  // Every module is asked for at once (they import one another: a chain of round trips else),
  // with its build; the program only after the first paint (the start screen comes first).
  // (The Clip button's code and muxers are loaded at its first click only.)
  const lazy = ['sw.js', 'volantis.js', 'clip.js', 'mp4-muxer.js'];
  const modules = fs.readdirSync(process.env.WEB).filter((f) => f.endsWith('.js') &&
                                                               !lazy.includes(f)).sort();
  const order = await page.evaluate(() => ({
    preloaded: Array.from(document.querySelectorAll('link[rel=modulepreload]')).map((l) => l.getAttribute('href')),
    paint: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime,
    wasm: (performance.getEntriesByType('resource').find((e) => /volantis\.wasm/.test(e.name)) || {}).startTime}));
  const build = await page.evaluate(() => window.volantisPage.build);
  const missing = modules.filter((m) => !order.preloaded.includes(m + '?build=' + build));
  check(modules.length >= 6 && !missing.length && order.paint > 0 && order.wasm >= order.paint,
        `the page asks for its ${modules.length} modules at once (missing: ${missing.join(' ') || 'none'}), ` +
        `the program after the first paint (${Math.round(order.paint)} ms, the wasm at ${Math.round(order.wasm)} ms)`);
  await page.close();

  // On a slow line the start screen shows from the first paint, and a press while the program
  // loads starts the game once it is there.
  // (A context of its own: no service worker of the earlier visits answers it.)
  const fresh = await browser.createBrowserContext();
  const slow = await fresh.newPage();
  const session = await slow.target().createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', {offline: false, latency: 20,
    downloadThroughput: 1000000, uploadThroughput: 1000000});
  await slow.goto(base + '/index.html', {waitUntil: 'domcontentloaded'});
  let early = null;
  for (let i = 0; i < 100 && !early; ++i) {
    early = await slow.evaluate(() => {
      const status = document.getElementById('status-text');
      return /of [\d.]+ MB/.test(status.textContent) && window.volantisPage.state === 'loading' &&
        !document.getElementById('start').hidden ? status.textContent : null;
    });
    if (!early) await sleep(20);
  }
  await slow.focus('#start-button');
  await slow.keyboard.press('Enter');
  const wanted = await slow.evaluate(() => window.volantisPage.state);
  check(!!early && wanted === 'loading' && await waitState(slow, ['running'], 60),
        `the start screen counts the download ("${early}"); Enter pressed meanwhile (${wanted}) starts the game once loaded`);
  await slow.close();
  await fresh.close();
}

async function play(browser) {
  console.log('-- a flight with keys pressed in the page');
  const page = await open(browser, '?trace=1');
  if (!check(await waitState(page, ['ready'], 120), 'the page loads and offers to start'))
    return;
  check(await page.$eval('#start', (e) => !e.hidden), 'the click-to-start overlay shows');
  await sleep(300);
  check(await page.evaluate(() => window.volantisPage.ticks === 0 &&
                                  window.volantisPage.state === 'ready'),
        'nothing runs before the click');
  await page.click('#start');
  if (!check(await waitState(page, ['running'], 60), 'the game runs after the click'))
    return;
  check(await page.title() === 'Volantis ALPHA !!!',
        `the window's title is the page's title ("${await page.title()}")`);
  const size = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return `${r.width}x${r.height} at ${r.left},${r.top}`;
  });
  const drawn = await page.$eval('#canvas', (c) => `${c.width}x${c.height}`);
  check(size === '1333x1000 at 34,0' && drawn === '1333x1000',
        `the picture is the largest 4:3 the window holds, centred, drawn at its size ` +
        `(${size} in 1400x1000, ${drawn} canvas pixels)`);
  check(await page.$eval('#canvas', (c) => getComputedStyle(c).imageRendering) === 'pixelated',
        'with sharp pixels');
  check(await page.evaluate(() => !window.volantisPage.touch &&
                                  document.getElementById('controls-fire').hidden),
        'without touch no touch controls show');
  await sleep(1500);
  const ticks = await page.evaluate(() => window.volantisPage.ticks);
  check(ticks > 100, `the game ticks on its own (${ticks} ticks in about 1.5 s)`);
  check(await page.evaluate(() => document.activeElement.id === 'canvas'), 'the game has the focus');

  const picture = await canvasPicture(page);
  const rows = await traceRows(page);
  const angle = column(rows[rows.length - 1], 'angle');
  const turning = await hold(page, 'ArrowRight', 400);
  check(turning.length > 20 && turning.some((r) => column(r, 'angle') !== angle),
        `Right arrow turns the aircraft (angle ${angle} -> ` +
        `${turning.length ? column(turning[turning.length - 1], 'angle') : '?'})`);
  const quiet = await hold(page, 'Shift', 300);
  const delays = quiet.map((r) => column(r, 'fire_delay'));
  const firing = await hold(page, ' ', 400);
  const sprites = (rs) => Math.max(...rs.map((r) => column(r, 'sprite_count')));
  check(firing.length > 20 && sprites(firing) > sprites(quiet) &&
        firing.some((r) => !delays.includes(column(r, 'fire_delay'))),
        `Space fires (sprites ${sprites(quiet)} -> ${sprites(firing)})`);
  check(await canvasPicture(page) !== picture, 'the picture changes');

  // Arrows and Space are the game's while it has the focus: the page does not scroll.
  await page.evaluate(() => {
    window.seenKeys = [];
    document.addEventListener('keydown', (e) => window.seenKeys.push(e.key + ':' + e.defaultPrevented));
  });
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  const defaults = await page.evaluate(() => window.seenKeys.join(' '));
  check(defaults === 'ArrowDown:true  :true', `arrows and Space do not scroll (${defaults})`);

  // Without the focus the keys are the page's.
  await page.evaluate(() => document.getElementById('canvas').blur());
  await sleep(100);
  const rowsBefore = await traceRows(page);
  const held = column(rowsBefore[rowsBefore.length - 1], 'angle');
  const unfocused = await hold(page, 'ArrowLeft', 400);
  check(unfocused.length > 20 && unfocused.every((r) => column(r, 'angle') === held),
        'keys do not reach the game without the focus');
  await page.click('#canvas');

  // Full screen through the browser's own, on the game's keys.
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await sleep(500);
  const full = await page.evaluate(() => document.fullscreenElement &&
                                         document.fullscreenElement.id);
  check(full === 'stage', `Alt+Enter puts the game in full screen (${full})`);
  await page.keyboard.press('F11');
  await sleep(500);
  check(await page.evaluate(() => !document.fullscreenElement), 'F11 leaves full screen');
  check(await page.evaluate(() => window.volantisPage.soundRefused === false),
        'sound runs after the click');
  check((await page.evaluate(() => window.volantisPage.errors.length)) === 0,
        'no error box came up');

  const times = await page.evaluate(() => {
    const p = window.volantisPage;
    return {firstFrame: p.firstFrame - p.startClicked, ticks: p.ticks, now: performance.now(),
            running: p.firstFrame};
  });
  console.log(`  time from the click to the first frame: ${times.firstFrame.toFixed(0)} ms; ` +
              `ticks per second while playing: ` +
              `${(times.ticks / ((times.now - times.running) / 1000)).toFixed(0)}`);

  await page.keyboard.press('Escape');
  check(await waitState(page, ['ended'], 10), 'Escape ends the game and the page says so');
  await page.close();
}

const rowsOf = (page) => page.evaluate(() => (window.volantisPage.records.trace || []).length);
const lastRow = async (page) => (await traceRows(page)).slice(-1)[0];
const sprites = (rs) => Math.max(...rs.map((r) => column(r, 'sprite_count')));
const fires = (rs) => rs.length > 1 && sprites(rs) > column(rs[0], 'sprite_count') - 1 &&
  new Set(rs.map((r) => column(r, 'fire_delay'))).size > 1;
const turned = (rows) => turnedBy(rows, TRACE_COLUMNS.indexOf('angle'));

// Where the page's touch controls and picture stand, and whether they overlap.
async function layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height,
              shown: !e.closest('[hidden]') && r.width > 0, over: !!e.closest('.over')};
    };
    const picture = box(document.getElementById('canvas'));
    const controls = Array.from(document.querySelectorAll('[data-action], #fullscreen, #toolbar button'))
      .map((e) => ({name: e.dataset.action || e.id, ...box(e)}));
    const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    return {picture, controls: controls.map((c) => ({...c, overPicture: overlaps(c, picture)})),
            width: innerWidth, height: innerHeight};
  });
}

// A finger's touch points through the DevTools protocol, as a touch screen gives them.
async function touchScreen(session, type, points) {
  await session.send('Input.dispatchTouchEvent', {type, touchPoints: points.map((p, i) =>
    ({x: p.x, y: p.y, id: p.id === undefined ? i : p.id, radiusX: 4, radiusY: 4, force: 1}))});
}
const centre = (l, name) => {
  const c = l.controls.find((c) => c.name === name);
  return {x: c.x + c.w / 2, y: c.y + c.h / 2};
};

// A phone's screen: puppeteer sends DevTools' device metrics (mobile) and touch emulation, and
// knows the size for its screenshots.
async function phone(page, width, height) {
  await page.setViewport({width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
}

async function checkLayout(page, what, shot) {
  await sleep(200);
  const l = await layout(page);
  const names = l.controls.map((c) => c.name).join(' ');
  check(l.controls.length === 12 && l.controls.every((c) => c.shown && c.w >= FINGER && c.h >= FINGER),
        `${what}: the controls show, each at least ${FINGER} px (${l.controls.map((c) =>
          `${c.name} ${Math.round(c.w)}x${Math.round(c.h)}`).join(', ')})`);
  check(l.controls.every((c) => !c.overPicture && !c.over && c.x >= 0 && c.y >= 0 &&
                                c.x + c.w <= l.width && c.y + c.h <= l.height),
        `${what}: they stand beside or below the picture, not over it (${names})`);
  const p = l.picture;
  console.log(`  ${what}: the picture ${Math.round(p.w)}x${Math.round(p.h)} at ` +
              `${Math.round(p.x)},${Math.round(p.y)} in ${l.width}x${l.height}`);
  await page.screenshot({path: path.join(process.env.SHOTS, shot)});
  return l;
}

async function touchFlight(browser) {
  console.log('-- a phone: touch controls');
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  const session = await page.target().createCDPSession();
  await phone(page, 844, 390);
  await page.goto(base + '/index.html?trace=1');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads on a phone')) return;
  check(await page.evaluate(() => window.volantisPage.touch), 'a coarse pointer shows the touch controls');
  await page.tap('#start');
  if (!check(await waitState(page, ['running'], 30), 'a tap starts the game')) return;
  let l = await checkLayout(page, 'landscape 844x390', 'touch-landscape.png');
  check(l.picture.h === 390 && Math.abs(l.picture.w - 520) <= 1,
        `landscape: the picture fills the height (${l.picture.w}x${l.picture.h})`);
  await sleep(300);

  const span = async (fn) => {
    const from = await rowsOf(page);
    await fn();
    return (await traceRows(page)).slice(from);
  };
  const hold = (points, ms) => span(async () => {
    await touchScreen(session, 'touchStart', points);
    await sleep(ms);
    await touchScreen(session, 'touchEnd', []);
    await sleep(60);
  });
  const anti = centre(l, 'turn-anticlockwise'), clock = centre(l, 'turn-clockwise');
  const fire = centre(l, 'fire');
  let rows = await hold([anti], 400);
  check(rows.length > 20 && turned(rows) === 1, `a finger on ↺ turns anticlockwise (${turned(rows)})`);
  rows = await hold([{...clock, id: 0}, {...fire, id: 1}], 500);
  const both = rows.slice(5, -5);
  check(turned(both) === -1 && fires(both),
        `↻ and fire held together turn clockwise and fire in the same ticks ` +
        `(turn ${turned(both)}, sprites ${sprites(both)})`);
  // A thumb sliding from one control to the next.
  rows = await span(async () => {
    await touchScreen(session, 'touchStart', [anti]);
    await sleep(300);
    await touchScreen(session, 'touchMove', [clock]);
    await sleep(300);
    await touchScreen(session, 'touchEnd', []);
    await sleep(60);
  });
  const half = Math.floor(rows.length / 2);
  check(turned(rows.slice(3, half - 3)) === 1 && turned(rows.slice(half + 3, -3)) === -1,
        `a finger sliding from ↺ to ↻ turns one way, then the other`);
  const scrolled = await page.evaluate(() => [scrollX, scrollY, visualViewport.scale].join(','));
  check(scrolled === '0,0,1', `touch neither scrolls nor zooms the page (${scrolled})`);
  const guarded = await page.evaluate(() => {
    const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
    document.querySelector('[data-action=fire]').dispatchEvent(menu);
    const style = getComputedStyle(document.body);
    return [menu.defaultPrevented, style.touchAction, style.userSelect].join(',');
  });
  check(guarded === 'true,none,none',
        `no long-press menu, panning, zooming or selecting while playing (${guarded})`);

  // What the game read is recorded as the keys the controls stand for: the flight replays.
  const flown = await page.evaluate(() => ({recording: window.volantisPage.recording(),
                                           trace: window.volantisPage.records.trace.slice(),
                                           controls: window.volantisPage.controls}));
  const codes = flown.controls;
  const lines = flown.recording.trim().split('\n');
  const spans = lines.map((line) => line.split(' ')[1]);
  check(spans.includes(String(codes['turn-anticlockwise'])) &&
        spans.some((k) => k === [codes['fire'], codes['turn-clockwise']].sort((a, b) => a - b).join(',')),
        `the recording holds the keys the controls stand for (${lines.slice(0, 4).join('; ')} ...)`);
  fs.writeFileSync(path.join(process.env.WORK, 'site', 'touch.input'), flown.recording);
  await page.close();

  const replayed = await browser.newPage();
  await replayed.goto(base + `/index.html?input=touch.input&ticks=${flown.trace.length}`);
  if (await waitState(replayed, ['ready'], 60)) {
    await replayed.click('#start');
    await waitState(replayed, ['ended'], 120);
  }
  const again = await traceRows(replayed);
  let first = -1;
  for (let i = 0; i < Math.max(again.length, flown.trace.length); ++i)
    if (again[i] !== flown.trace[i]) { first = i; break; }
  check(flown.trace.length > 300 && first < 0,
        `its recording replayed as keys gives the same ${flown.trace.length} trace rows` +
        (first < 0 ? '' : ` (first difference at tick ${first + 1}: ${flown.trace[first]} / ${again[first]})`));
  await replayed.close();

  // Portrait: the controls below the picture.
  const portrait = await browser.newPage();
  const portraitSession = await portrait.target().createCDPSession();
  await phone(portrait, 390, 844);
  await portrait.goto(base + '/index.html?trace=1');
  if (await waitState(portrait, ['ready'], 60)) {
    await portrait.tap('#start');
    await waitState(portrait, ['running'], 30);
    l = await checkLayout(portrait, 'portrait 390x844', 'touch-portrait.png');
    check(l.picture.w === 390 && l.controls.every((c) => c.y >= l.picture.y + l.picture.h),
          `portrait: the picture fills the width and the controls stand below it`);
    const from = await rowsOf(portrait);
    await touchScreen(portraitSession, 'touchStart', [centre(l, 'fire')]);
    await sleep(400);
    await touchScreen(portraitSession, 'touchEnd', []);
    check(fires((await traceRows(portrait)).slice(from)), 'portrait: fire fires');
  }
  await portrait.close();
}

const TOOLBAR = ['pause', 'shot', 'save', 'open', 'link'];
// The desktop's aspect fit (platform/PicturePlacement.cpp) of the 640 x 480 frame.
const aspectOf = (w, h) => (w * 480 >= h * 640 ? {w: Math.floor(h * 640 / 480), h}
                                                : {w, h: Math.floor(w * 480 / 640)});
const middleOf = (p) => ({x: p.x + p.w / 4, y: p.y + p.h / 4, w: p.w / 2, h: p.h / 2});

// Every shown control of the page and the picture, by name, with the point tests' answers:
// whether points inside each (its centre and four points near its edges) hit it.
function shownControls(page) {
  return page.evaluate(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
    const list = Array.from(document.querySelectorAll(
      '[data-action], #toolbar button, #fullscreen, #linkbox input, #linkbox button'))
      .filter((e) => !e.closest('[hidden]') && e.getBoundingClientRect().width > 0)
      .map((e) => {
        const r = rect(e);
        const points = [[0.5, 0.5], [0.3, 0.3], [0.7, 0.3], [0.3, 0.7], [0.7, 0.7]]
          .map(([fx, fy]) => document.elementFromPoint(r.x + fx * r.w, r.y + fy * r.h));
        return {name: e.dataset.action || e.id, ...r, round: getComputedStyle(e).borderRadius === '50%',
                hit: points.every((p) => p === e || (p && e.contains(p)))};
      });
    const canvas = document.getElementById('canvas');
    const p = rect(canvas);
    const middle = document.elementFromPoint(p.x + p.w / 2, p.y + p.h / 2);
    const box = document.getElementById('linkbox');
    return {controls: list, picture: p, middleHit: middle === canvas, width: innerWidth,
            height: innerHeight, box: box.hidden ? null : rect(box),
            canvas: {w: canvas.width, h: canvas.height}, fit: window.volantisPage.picture};
  });
}

// Nothing over anything: each control answers at its own points, none meets another, none meets
// the picture's middle; flight controls round and at least a finger's size, where thumbs are.
function checkCovering(l, what, touch) {
  const names = (list) => list.map((c) => c.name).join(' ');
  check(l.controls.length > 0 && l.controls.every((c) => c.hit) && l.middleHit,
        `${what}: points inside each control hit it, the picture's middle hits the picture (` +
        `missed: ${names(l.controls.filter((c) => !c.hit)) || 'none'})`);
  const pairs = [];
  l.controls.forEach((a, i) => l.controls.slice(i + 1).forEach((b) => {
    if (meets(a, b) && !(a.name.startsWith('link-') && b.name.startsWith('link-'))) pairs.push(a.name + '/' + b.name);
  }));
  const middle = middleOf(l.picture);
  const overMiddle = l.controls.filter((c) => meets(c, middle)).concat(l.box && meets(l.box, middle) ? [{name: 'linkbox'}] : []);
  check(!pairs.length && !overMiddle.length && l.controls.every((c) => c.x >= 0 && c.y >= 0 &&
          c.x + c.w <= l.width + 0.5 && c.y + c.h <= l.height + 0.5),
        `${what}: no control meets another, the picture's middle or the screen's edge ` +
        `(overlaps: ${pairs.join(', ') || 'none'}; over the middle: ${names(overMiddle) || 'none'})`);
  if (!touch) return;
  const flight = l.controls.filter((c) => FLIGHT_CONTROLS.includes(c.name));
  const buttons = l.controls.filter((c) => !c.name.startsWith('link-'));
  check(flight.length === 5 && flight.every((c) => c.round && Math.abs(c.w - c.h) < 0.5) &&
        buttons.every((c) => c.w >= FINGER && c.h >= FINGER),
        `${what}: the flight controls are round and every button at least ${FINGER} px (` +
        buttons.map((c) => `${c.name} ${Math.round(c.w)}x${Math.round(c.h)}`).join(', ') + ')');
  const landscape = l.width >= l.height;
  const centre = (c) => ({x: c.x + c.w / 2, y: c.y + c.h / 2});
  const turn = flight.filter((c) => c.name.startsWith('turn')).map(centre);
  const fire = flight.filter((c) => !c.name.startsWith('turn')).map(centre);
  const anchored = landscape
    ? turn.every((p) => p.x < l.width / 6 + 20 && Math.abs(p.y - l.height / 2) < l.height / 3) &&
      fire.every((p) => p.x > l.width * 5 / 6 - 20 && Math.abs(p.y - l.height / 2) < l.height / 3)
    : turn.every((p) => p.x < l.width / 2 && p.y > l.height * 0.7) &&
      fire.every((p) => p.x > l.width / 2 && p.y > l.height * 0.7);
  check(anchored, `${what}: the flight controls stand where the thumbs are (` +
        (landscape ? 'the middle of the sides' : 'the lower corners') + ')');
}

// A tap where a finger touches the screen.
async function tap(session, point) {
  await touchScreen(session, 'touchStart', [point]);
  await sleep(30);
  await touchScreen(session, 'touchEnd', []);
}
const centreOf = (l, name) => {
  const c = l.controls.find((c) => c.name === name);
  return c ? {x: c.x + c.w / 2, y: c.y + c.h / 2} : {x: -1, y: -1};
};

// The picture on the canvas against the frame it shows, scaled by the desktop's rule for the
// area the page gave it (tests/e2e/check_picture.py, exactly).
async function checkPixels(page, l, what, slug) {
  const got = await page.evaluate(() => new Promise((resolve) => {
    const p = window.volantisPage;
    const told = p.savePicture;
    p.savePicture = (rgb, w, h) => {
      p.savePicture = told;
      const frame = btoaBytes(rgb);
      const c = document.getElementById('canvas');
      const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const rgbShown = new Uint8Array(c.width * c.height * 3);
      for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgbShown.set(rgba.subarray(i, i + 3), j);
      resolve({frame, w, h, shown: btoaBytes(rgbShown), sw: c.width, sh: c.height});
    };
    function btoaBytes(bytes) {
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    }
    p.screenshot();
  }));
  if (!check(l.fit && l.fit.areaWidth > 0, `${what}: the page tells the picture's room`)) return;
  const {areaWidth: W, areaHeight: H} = l.fit;
  const want = aspectOf(W, H);
  if (!check(got.w === 640 && got.h === 480 && got.sw === want.w && got.sh === want.h,
             `${what}: the canvas is ${got.sw}x${got.sh} device pixels, the aspect fit of the ` +
             `${W}x${H} the page gives it (${want.w}x${want.h})`)) return;
  // The area as the desktop's screen would show it: the picture centred on black.
  const shot = Buffer.alloc(W * H * 3);
  const shown = Buffer.from(got.shown, 'base64');
  const left = Math.trunc((W - want.w) / 2), top = Math.trunc((H - want.h) / 2);
  for (let y = 0; y < want.h; ++y)
    shown.copy(shot, ((top + y) * W + left) * 3, y * want.w * 3, (y + 1) * want.w * 3);
  const shotFile = path.join(process.env.WORK, slug + '.rgb'), frameFile = path.join(process.env.WORK, slug + '-frame.rgb');
  fs.writeFileSync(shotFile, shot);
  fs.writeFileSync(frameFile, Buffer.from(got.frame, 'base64'));
  let said = '';
  let ok = false;
  try {
    said = childProcess.execFileSync('python3', [process.env.CHECK_PICTURE, shotFile, String(W), String(H),
                                                 frameFile, 'aspect', '0'], {stdio: 'pipe'}).toString().trim();
    ok = true;
  } catch (e) {
    said = String(e.stderr || e.message).trim().split('\n').slice(-1)[0];
  }
  check(ok, `${what}: the picture's pixels are the desktop's aspect fit of the frame (${said})`);
}

// What each screen's player presses, and that it acts.
async function screens(browser) {
  console.log('-- the page on every kind of screen, pressed as its player presses it');
  const context = await browser.createBrowserContext();
  await context.overridePermissions(base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const shares = [];
  for (const [what, width, height, dpr, touch] of SCREENS) {
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log('page error: ' + e.message));
    await keepDownloads(page);
    const session = await page.target().createCDPSession();
    await page.setViewport({width, height, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch});
    await page.goto(base + '/index.html?trace=1');
    if (!check(await waitState(page, ['ready'], 60), `${what}: the page loads`)) { await page.close(); continue; }
    const words = await page.evaluate(() => (document.getElementById('start-button') || document.getElementById('start')).textContent);
    const startShown = await page.evaluate(() => {
      const b = (document.getElementById('start-button') || document.getElementById('start')), r = b.getBoundingClientRect();
      return [[0.1, 0.1], [0.5, 0.5], [0.9, 0.9], [0.1, 0.9], [0.9, 0.1]].every(([fx, fy]) =>
        b.contains(document.elementFromPoint(r.left + fx * r.width, r.top + fy * r.height)));
    });
    check(startShown, `${what}: nothing covers the start screen`);
    const focused = await page.evaluate(() => document.activeElement.id);
    check(focused === 'start-button' && (touch ? /Tap here to start/.test(words) && !/arrow keys|[Cc]lick/.test(words)
                                               : /press Enter/.test(words) && /arrow keys/.test(words)),
          `${what}: the start is a focused button in the words of ${touch ? 'touch' : 'keys and clicks'} ("${words}")`);
    if (touch) {
      const start = await page.$eval('#start-button, #start', (b) => { const r = b.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
      await tap(session, start);
    } else {
      await page.keyboard.press(width > 1500 ? ' ' : 'Enter');
    }
    if (!check(await waitState(page, ['running'], 30),
               `${what}: ${touch ? 'a tap' : width > 1500 ? 'Space' : 'Enter'} starts the game`)) { await page.close(); continue; }
    await sleep(400);
    let l = await shownControls(page);
    checkCovering(l, what, touch);
    // The picture against the largest 4:3 the screen holds.
    const whole = aspectOf(Math.floor(width * dpr), Math.floor(height * dpr));
    const share = (l.canvas.w * l.canvas.h) / (whole.w * whole.h);
    shares.push(`${what}: ${l.canvas.w}x${l.canvas.h} of ${whole.w}x${whole.h} (${(share * 100).toFixed(0)} %)`);
    check(Math.abs(l.picture.w * dpr - l.canvas.w) < 1 && Math.abs(l.picture.h * dpr - l.canvas.h) < 1 &&
          (touch ? share >= 0.7 : share === 1),
          `${what}: the picture ${l.canvas.w}x${l.canvas.h} device pixels, one canvas pixel each, ` +
          `${(share * 100).toFixed(0)} % of the largest 4:3 the screen holds (${whole.w}x${whole.h})`);
    await page.screenshot({path: path.join(process.env.SHOTS, 'screen-' + what.replace(/[^a-z0-9]+/g, '-') + '.png')});

    const ticks = () => page.evaluate(() => window.volantisPage.ticks);
    const downloads = () => page.evaluate(() => window.downloads.length);
    // Presses by the player's means: a finger, the mouse, or the keyboard (Tab from the picture
    // to the button, then Enter).
    const methods = touch ? ['touch'] : ['mouse', 'keys'];
    for (const method of methods) {
      const press = async (name) => {
        l = await shownControls(page);
        if (method === 'touch') return tap(session, centreOf(l, name));
        if (method === 'mouse') {
          const p = centreOf(l, name);
          return page.mouse.click(p.x, p.y);
        }
        if (name.startsWith('link-')) await page.focus('#link-field');
        else await page.focus('#canvas');
        for (let i = 0; i < 12; ++i) {
          await page.keyboard.press('Tab');
          if (await page.evaluate((n) => document.activeElement.id === n, name)) break;
        }
        await page.keyboard.press('Enter');
      };
      const how = `${what}, by ${method}`;
      await press('pause');
      await sleep(150);
      const a = await ticks();
      await sleep(500);
      const b = await ticks();
      await press('pause');
      await sleep(300);
      const c = await ticks();
      check(a === b && c > b, `${how}: Pause stops the ticks (${b - a} in 0.5 s) and goes on (${c - b})`);
      const before = await downloads();
      await press('shot');
      const shot = await nextDownload(page, before + 1);
      check(shot && /\.png$/.test(shot.name), `${how}: Picture saves the frame (${shot && shot.name})`);
      await press('save');
      const saved = await nextDownload(page, before + 2);
      check(saved && /\.input$/.test(saved.name), `${how}: Save saves the flight (${saved && saved.name})`);
      const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 3000}).catch(() => null), press('open')]);
      check(!!chooser, `${how}: Open asks for a file`);
      if (chooser) await chooser.cancel();
      await press('link');
      await sleep(200);
      l = await shownControls(page);
      const link = await page.evaluate(() => ({link: window.volantisPage.link,
                                               field: document.getElementById('link-field').value}));
      link.link = link.link || '';
      check(l.box && link.link.startsWith(base + '/index.html?trace=1#flight=') && link.field === link.link,
            `${how}: Link shows the flight's link (${link.link.length} characters)`);
      checkCovering(l, how + ' with the link shown', false);
      const small = await page.evaluate(() => Array.from(document.querySelectorAll(
        '#toolbar button, #linkbox input, #linkbox button, #start-button'))
        .map((e) => [e.id, parseFloat(getComputedStyle(e).fontSize)])
        .filter(([id, size]) => size < (id === 'link-field' ? 16 : 12)));
      check(!small.length, `${how}: the toolbar's text at least 12 px, the link field's 16 px ` +
            `(smaller: ${small.map((e) => e.join(' ')).join(', ') || 'none'})`);
      if (method !== 'keys') {
        // The field takes the focus and the whole link is selected, to copy by hand.
        await page.evaluate(() => document.getElementById('canvas').focus());
        const field = centreOf(l, 'link-field');
        if (method === 'touch') await tap(session, field); else await page.mouse.click(field.x, field.y);
        await sleep(100);
        const selected = await page.evaluate(() => {
          const f = document.getElementById('link-field');
          return document.activeElement === f && f.selectionStart === 0 && f.selectionEnd === f.value.length;
        });
        check(selected, `${how}: the link's field takes the ${method} and selects the link`);
      }
      await page.evaluate(() => { window.volantisPage.copied = ''; });
      await press('link-copy');
      await sleep(200);
      const copied = await page.evaluate(() => navigator.clipboard.readText().catch((e) => 'refused: ' + e.message));
      check(copied === link.link, `${how}: Copy puts the link on the clipboard (${copied.slice(0, 40)}...)`);
      await press('link-close');
      await sleep(100);
      check(await page.evaluate(() => document.getElementById('linkbox').hidden),
            `${how}: the close button closes the link`);
    }
    if (touch) {
      // Each flight control as its key: the same turn, fire or speed in the trace.
      l = await shownControls(page);
      const holdTouch = async (name, ms) => {
        const from = await rowsOf(page);
        await touchScreen(session, 'touchStart', [centreOf(l, name)]);
        await sleep(ms);
        await touchScreen(session, 'touchEnd', []);
        await sleep(60);
        return (await traceRows(page)).slice(from);
      };
      const speedChange = (rows) => rows.length < 2 ? 0 : Math.sign(column(rows[rows.length - 1], 'speed') - column(rows[0], 'speed'));
      const effects = {'turn-anticlockwise': (r) => turned(r) === 1, 'turn-clockwise': (r) => turned(r) === -1,
                       'fire': fires, 'speed-up': (r) => speedChange(r) === 1, 'speed-down': (r) => speedChange(r) === -1};
      const moved = [];
      for (const name of ['turn-anticlockwise', 'turn-clockwise', 'fire', 'speed-up', 'speed-down']) {
        const rows = await holdTouch(name, 400);
        if (!effects[name](rows)) moved.push(name);
      }
      check(!moved.length, `${what}: each flight control acts as its key (failed: ${moved.join(' ') || 'none'})`);
      // A mouse held on a control, or a key on the focused one, holds it as a finger does.
      let from = await rowsOf(page);
      const anti = centreOf(l, 'turn-anticlockwise');
      await page.mouse.move(anti.x, anti.y);
      await page.mouse.down();
      await sleep(400);
      await page.mouse.up();
      await sleep(60);
      const byMouse = (await traceRows(page)).slice(from);
      await page.focus('[data-action=fire]');
      from = await rowsOf(page);
      await page.keyboard.down(' ');
      await sleep(400);
      await page.keyboard.up(' ');
      await sleep(60);
      const byKey = (await traceRows(page)).slice(from);
      check(turned(byMouse) === 1 && fires(byKey),
            `${what}: a mouse held on ↺ turns, Space on the focused fire control fires`);
      // The keys fly too: the controls step aside, and the next touch brings them back.
      from = await rowsOf(page);
      await page.focus('#canvas');
      await page.keyboard.down('ArrowRight');
      await sleep(300);
      await page.keyboard.up('ArrowRight');
      const keyed = (await traceRows(page)).slice(from);
      const aside = await page.evaluate(() => document.getElementById('controls-fire').hidden &&
                                              document.getElementById('controls-turn').hidden);
      const asideLayout = await shownControls(page);
      checkCovering(asideLayout, `${what} with the touch controls aside`, false);
      check(asideLayout.canvas.w >= l.canvas.w && asideLayout.canvas.h >= l.canvas.h,
            `${what}: with the controls aside the picture takes their room ` +
            `(${l.canvas.w}x${l.canvas.h} -> ${asideLayout.canvas.w}x${asideLayout.canvas.h})`);
      await tap(session, {x: l.picture.x + l.picture.w / 2, y: l.picture.y + l.picture.h / 2});
      await sleep(100);
      const back = await page.evaluate(() => !document.getElementById('controls-fire').hidden);
      check(turned(keyed) === -1 && aside && back,
            `${what}: a key turns as its control does, the controls step aside meanwhile and come back at a touch`);
      // Full screen and back, by the corner button.
      await tap(session, centreOf(await shownControls(page), 'fullscreen'));
      await sleep(300);
      const full = await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
      await tap(session, centreOf(await shownControls(page), 'fullscreen'));
      await sleep(300);
      check(full === 'stage' && await page.evaluate(() => !document.fullscreenElement),
            `${what}: the full screen button goes to full screen and back (${full})`);
    }
    await checkPixels(page, await shownControls(page), what, 'pixels-' + width + 'x' + height);
    check((await page.evaluate(() => window.volantisPage.errors.length)) === 0 &&
          await state(page) === 'running', `${what}: no error, the game still runs`);
    await page.close();
  }
  console.log('  the picture on each screen, in device pixels:\n    ' + shares.join('\n    '));
  await context.close();
}

async function gamepad(browser) {
  console.log('-- a gamepad in the page');
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  // A stand-in for the browser's gamepads, in the standard mapping, that the test drives.
  await page.evaluateOnNewDocument(() => {
    const pads = [null, null, null, null];
    const pad = {id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true,
                 mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    const tell = (type) => {
      const event = new Event(type);
      Object.defineProperty(event, 'gamepad', {value: pad});
      window.dispatchEvent(event);
    };
    Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => pads.slice()});
    window.standInPad = {
      plug() { pad.connected = true; pads[0] = pad; tell('gamepadconnected'); },
      pull() { pad.connected = false; pads[0] = null; tell('gamepaddisconnected'); },
      set(axes, buttons) {
        pad.axes = axes;
        pad.buttons.forEach((b, i) => {
          b.value = buttons[i] || 0;
          b.pressed = b.touched = b.value > 0.5;
        });
        pad.timestamp += 1;
      },
    };
  });
  // On a touch screen, with the pad plugged in before the start: the start screen speaks of
  // the pad, its button starts the game, and the touch controls step aside while it flies.
  await page.setViewport({width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
  const session = await page.target().createCDPSession();
  await page.goto(base + '/index.html?trace=1');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  const touchWords = await page.$eval('#start-button, #start', (b) => b.textContent);
  await page.evaluate(() => window.standInPad.plug());
  await sleep(300);
  const padWords = await page.$eval('#start-button, #start', (b) => b.textContent);
  check(/Tap here/.test(touchWords) && /press a button of the gamepad/i.test(padWords) &&
        /stick/.test(padWords) && !/Tap|arrow keys/.test(padWords),
        `once a pad is seen the start screen speaks of it ("${padWords}")`);
  await page.evaluate(() => window.standInPad.set([0, 0, 0, 0], {0: 1}));
  if (!check(await waitState(page, ['running'], 30), 'the pad\'s button starts the game')) return;
  await page.evaluate(() => window.standInPad.set([0, 0, 0, 0], []));
  await sleep(300);
  const controlsShown = () => page.evaluate(() => !document.getElementById('controls-turn').hidden &&
                                                  !document.getElementById('controls-fire').hidden);
  check(!await controlsShown(), 'the touch controls step aside for the pad');
  // A pad's new state reaches the ticks at the page's next frames: some rows are waited for,
  // not a time, so a slow page still measures the new state alone.
  const settle = async (count) => {
    const start = await rowsOf(page);
    for (let i = 0; i < 250 && (await rowsOf(page)) < start + count; ++i) await sleep(20);
  };
  const span = async (axes, buttons, ms) => {
    await page.evaluate((a, b) => window.standInPad.set(a, b), axes, buttons);
    await settle(10);
    const from = await rowsOf(page);
    await sleep(ms);
    return (await traceRows(page)).slice(from);
  };
  let rows = await span([-1, 0, 0, 0], [], 400);
  check(turned(rows) !== 0, `the left stick turns (${turned(rows)})`);
  const left = turned(rows);

  rows = await span([0, 0, 0, 0], {15: 1}, 400);
  check(turned(rows) === -left, `the d-pad turns the other way (${turned(rows)})`);
  rows = await span([0, 0, 0, 0], [], 300);
  check(turned(rows) === 0, 'let go, the heading holds');
  const speed = column(await lastRow(page), 'speed');
  rows = await span([0, 0, 0, 0], {7: 1}, 400);
  const faster = column(rows[rows.length - 1], 'speed');
  rows = await span([0, 0, 0, 0], {6: 1}, 400);
  const slower = column(rows[rows.length - 1], 'speed');
  check(faster > speed && slower < faster,
        `the triggers change the speed (${speed} -> ${faster} -> ${slower})`);
  rows = await span([-1, 0, 0, 0], {0: 1}, 400);
  check(fires(rows) && turned(rows) === left, 'the south button fires while the stick turns');
  await page.evaluate(() => window.standInPad.pull());
  await settle(10);
  const from = await rowsOf(page);
  await sleep(400);
  rows = (await traceRows(page)).slice(from);
  check(rows.length > 20 && turned(rows) === 0 && !fires(rows) &&
        column(rows[0], 'fire_delay') === column(rows[rows.length - 1], 'fire_delay'),
        'pulled out mid-fire: the firing and turning stop');
  // Plugged in again at rest (SDL's driver takes what a pad holds as it comes for its resting
  // state: a button held while plugging in counts once let go and pressed again).
  await page.evaluate(() => { window.standInPad.set([0, 0, 0, 0], []); window.standInPad.plug(); });
  await sleep(100);
  rows = await span([0, 0, 0, 0], {0: 1}, 400);
  check(fires(rows), 'plugged in again, it fires again');
  await page.evaluate(() => window.standInPad.set([0, 0, 0, 0], []));
  await sleep(100);
  await touchScreen(session, 'touchStart', [{x: 422, y: 195}]);
  await touchScreen(session, 'touchEnd', []);
  await sleep(100);
  check(await controlsShown(), 'a touch brings the touch controls back');
  await page.evaluate(() => window.standInPad.set([-1, 0, 0, 0], []));
  await sleep(200);
  check(!await controlsShown(), 'and the pad in use sends them aside again');
  const recording = await page.evaluate(() => window.volantisPage.recording());
  check(/ stick -3276[78] 0/.test(recording) && / button 1/.test(recording),
        `the recording holds the stick and the button as a controller's: ${recording.split('\n').join('; ')}`);
  await page.close();
}

// Downloads the page starts are kept in window.downloads instead: [{name, text or data URL}].
async function keepDownloads(page) {
  await page.evaluateOnNewDocument(() => {
    window.downloads = [];
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.blob()).then((blob) => new Promise((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        if (blob.type === 'image/png') reader.readAsDataURL(blob); else reader.readAsText(blob);
      })).then((content) => window.downloads.push({name, content}));
    };
  });
}
async function nextDownload(page, count) {
  for (let i = 0; i < 100 && await page.evaluate(() => window.downloads.length) < count; ++i)
    await sleep(50);
  return page.evaluate((n) => window.downloads[n - 1], count);
}

async function toolbar(browser) {
  console.log('-- the toolbar: pause, picture, save and open');
  let page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.setViewport({width: 1400, height: 1000});
  await keepDownloads(page);
  await page.goto(base + '/index.html?trace=1');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  await page.click('#start');
  if (!check(await waitState(page, ['running'], 30), 'the game runs')) return;
  await sleep(500);
  const ticks = () => page.evaluate(() => window.volantisPage.ticks);
  const bar = await page.$eval('#toolbar', (t) => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const middle = {left: c.left + c.width / 4, right: c.right - c.width / 4,
                    top: c.top + c.height / 4, bottom: c.bottom - c.height / 4};
    return !t.hidden && Array.from(t.querySelectorAll('button')).every((b) => {
      const r = b.getBoundingClientRect();
      return r.width > 0 && (r.right <= middle.left || r.left >= middle.right ||
                             r.bottom <= middle.top || r.top >= middle.bottom);
    });
  });
  check(bar, 'the toolbar shows, none of its buttons over the picture\'s middle');

  // Pause by the button, and by a hidden tab: no ticks meanwhile, and none caught up after.
  const stopped = async (pause, resume, what) => {
    await pause();
    await sleep(100);
    const a = await ticks();
    await sleep(1000);
    const b = await ticks();
    await resume();
    await sleep(250);
    const c = await ticks();
    check(b === a && c - b > 0 && c - b <= 75,
          `${what}: no ticks for a second (${b - a}), then it goes on without a burst ` +
          `(${c - b} ticks in 250 ms)`);
  };
  await stopped(() => page.click('#pause'), () => page.click('#pause'), 'the pause button');
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                        configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await stopped(() => hide(true), () => hide(false), 'a hidden tab');
  await stopped(async () => {
    await page.keyboard.press('p');
    await sleep(150);
    check(await page.$eval('#pause', (b) => b.getAttribute('aria-pressed')) === 'true',
          'the pause button shows the pause P made');
  }, () => page.keyboard.press('p'), 'the P key');

  // The picture: a PNG of the frame.
  await page.click('#shot');
  const shot = await nextDownload(page, 1);
  const size = shot ? await page.evaluate((url) => createImageBitmap(
    (() => { const b = atob(url.split(',')[1]); const a = new Uint8Array(b.length);
             for (let i = 0; i < b.length; ++i) a[i] = b.charCodeAt(i); return new Blob([a]); })())
    .then((i) => `${i.width}x${i.height}`), shot.content) : '';
  check(shot && /^volantis-\d{8}-\d{6}\.png$/.test(shot.name) && size === '640x480',
        `the picture button saves a PNG of the frame (${shot && shot.name}, ${size})`);

  // A flight saved, and opened again to watch: it flies the same.
  await page.keyboard.down('ArrowRight');
  await sleep(300);
  await page.keyboard.down(' ');
  await sleep(300);
  await page.keyboard.up('ArrowRight');
  await sleep(300);
  await page.keyboard.up(' ');
  const flown = await page.evaluate(() => {
    document.getElementById('save').click();
    return window.volantisPage.records.trace.slice();
  });
  const saved = await nextDownload(page, 2);
  check(saved && /\.input$/.test(saved.name) && saved.content.includes(' 39') &&
        new RegExp('^(\\d+)-' + flown.length + ' ', 'm').test(saved.content),
        `the save button saves the flight so far in --record's format, to its last tick ` +
        `(${saved && saved.name}: ${saved && saved.content.trim().split('\n').length} lines)`);
  const file = path.join(process.env.WORK, 'saved.input');
  fs.writeFileSync(file, saved ? saved.content : '');
  const picker = await page.$('#open-file');
  await Promise.all([page.waitForNavigation(), picker.uploadFile(file)]);
  check(page.url().includes('watch=1'), 'the file picker opens the flight to watch');
  if (await waitState(page, ['ready'], 60)) {
    await page.click('#start');
    await waitState(page, ['running'], 30);
    for (let i = 0; i < 200 && (await rowsOf(page)) < flown.length; ++i) await sleep(50);
  }
  const watched = (await traceRows(page)).slice(0, flown.length);
  let first = -1;
  for (let i = 0; i < flown.length; ++i) if (watched[i] !== flown[i]) { first = i; break; }
  check(flown.length > 200 && first < 0,
        `watched, it flies the same ${flown.length} ticks` +
        (first < 0 ? '' : ` (first difference at tick ${first + 1}: ${flown[first]} / ${watched[first]})`));
  // Dropped on the page during a flight, a file is watched the same way once the player says
  // so; said no, the flight goes on.
  const drop = (text, name, size) => page.evaluate((t, n, z) => {
    window.readFiles = window.readFiles || 0;
    const parts = z ? [new Uint8Array(z)] : [t];
    const file = new File(parts, n);
    const read = file.text.bind(file);
    file.text = () => { ++window.readFiles; return read(); };
    // DataTransfer copies the file: the drop's own list is given instead.
    const event = new DragEvent('drop', {cancelable: true});
    Object.defineProperty(event, 'dataTransfer', {value: {files: [file]}});
    document.dispatchEvent(event);
  }, text, name, size);
  const asked = [];
  const answer = (yes) => (dialog) => { asked.push(dialog.message()); return yes ? dialog.accept() : dialog.dismiss(); };
  let answering = answer(false);
  const onDialog = (d) => answering(d);
  page.on('dialog', onDialog);
  const flying = page.url();
  await drop('1-40 39\n41-60 none\n', 'dropped.input');
  await sleep(500);
  check(asked.length === 1 && /dropped\.input.*ends/.test(asked[0]) && page.url() === flying &&
        await state(page) === 'running',
        `a drop during a flight asks first ("${asked[0]}"); answered no, the flight goes on`);
  // Larger than the flight reader takes: told in a line, and nothing read.
  await drop('', 'huge.input', 20 << 20);
  await sleep(300);
  const told = await page.evaluate(() => ({told: window.volantisPage.told, read: window.readFiles,
                                           shown: !document.getElementById('notice').hidden}));
  check(told.shown && /huge\.input is 20\.0 MB: a flight file holds at most 16\.0 MB/.test(told.told) &&
        told.read === 0 && asked.length === 1 && await state(page) === 'running',
        `a file over the reader's limit is refused before it is read ("${told.told}")`);
  // A browser that cannot keep it for the page says so, and the flight goes on.
  answering = answer(true);
  await page.evaluate(() => {
    window.keptSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await drop('1-40 39\n', 'full.input');
  await sleep(500);
  const full = await page.evaluate(() => window.volantisPage.told);
  check(/could not keep full\.input.*QuotaExceededError/.test(full) && page.url() === flying &&
        await state(page) === 'running', `a full storage is told ("${full}") and the flight goes on`);
  await page.evaluate(() => { Storage.prototype.setItem = window.keptSetItem; });
  await Promise.all([page.waitForNavigation(), drop('1-40 39\n41-60 none\n', 'dropped.input')]);
  page.off('dialog', onDialog);
  check(page.url().includes('watch=1') && asked.length === 3 &&
        await page.evaluate(() => sessionStorage.getItem('volantis-watch')) === '1-40 39\n41-60 none\n',
        'answered yes, the dropped file opens to watch');
  await page.close();

  // The picture is the frame the game presented: the golden flight's frame at tick 100.
  page = await browser.newPage();
  await keepDownloads(page);
  await page.goto(base + '/index.html?input=flight.input&ticks=120');
  if (await waitState(page, ['ready'], 60)) {
    // Taken as the page hears of tick 100: the game's frame of that tick.
    await page.evaluate(() => {
      const told = window.volantisPage.tick;
      window.volantisPage.tick = (count) => {
        told(count);
        if (Number(count) === 100) window.volantisPage.screenshot();
      };
    });
    await page.click('#start');
    await waitState(page, ['ended'], 60);
  }
  const frame = await nextDownload(page, 1);
  // The replay's hash (core/FrameHash): FNV-1a over the frame's 64-bit words, the pixels as the
  // game draws them (32-bit XRGB, little-endian).
  const hash = frame ? await page.evaluate((url) => fetch(url).then((r) => r.blob())
    .then((b) => createImageBitmap(b)).then((image) => {
      const c = new OffscreenCanvas(image.width, image.height);
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      const rgba = g.getImageData(0, 0, image.width, image.height).data;
      const xrgb = new Uint8Array(rgba.length);
      for (let i = 0; i < rgba.length; i += 4) {
        xrgb[i] = rgba[i + 2]; xrgb[i + 1] = rgba[i + 1]; xrgb[i + 2] = rgba[i];
      }
      const words = new BigUint64Array(xrgb.buffer);
      let h = 0xcbf29ce484222325n;
      for (const w of words) h = BigInt.asUintN(64, (h ^ w) * 0x100000001b3n);
      return h.toString(16).padStart(16, '0');
    }), frame.content) : '';
  const golden = fs.readFileSync(path.join(goldenDir, 'flight.hashes'), 'utf8').split('\n')[100];
  check(golden.endsWith(',' + hash), `the picture has the replay's frame at tick 100 (${hash}, golden ${golden})`);
  await page.close();
}

// A window resized while the game is paused: the frame shown again at the new size at once.
async function resizedWhilePaused(browser) {
  console.log('-- a window resized while paused');
  const page = await browser.newPage();
  await page.setViewport({width: 1366, height: 768});
  await page.goto(base + '/index.html');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  // Tab to the picture, then Enter: the game starts wherever the focus is.
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const on = await page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Enter');
  if (!check(on === 'canvas' && await waitState(page, ['running'], 30),
             `Tab to the picture (${on}) and Enter start the game`)) return;
  await sleep(300);
  await page.keyboard.press('p');
  await sleep(300);
  const ticks = await page.evaluate(() => window.volantisPage.ticks);
  await page.setViewport({width: 1920, height: 1080});
  await sleep(400);
  const after = await page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return {size: `${c.width}x${c.height}`, shown: `${r.width}x${r.height}`, ticks: window.volantisPage.ticks};
  });
  check(after.ticks === ticks && after.size === '1440x1080' && after.shown === '1440x1080',
        `paused, the picture is drawn anew at the new window's size (${after.size} canvas pixels ` +
        `shown at ${after.shown}, ${after.ticks - ticks} ticks meanwhile)`);
  // An 8K screen's room: the picture drawn at most 4096 pixels a side, widened by the browser.
  await page.setViewport({width: 7680, height: 4320});
  await sleep(600);
  const huge = await page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return `${c.width}x${c.height} shown at ${r.width}x${r.height}`;
  });
  check(huge === '4096x3072 shown at 5760x4320',
        `on a 7680x4320 screen the picture is 4096x3072 pixels, shown at the room's size (${huge})`);
  await page.close();
}

// ?trace=1 keeps the newest rows only: ?tail=N of them, to a quarter more between trims.
async function traceTail(browser) {
  console.log('-- a long trace keeps its tail');
  const page = await open(browser, '?trace=1&tail=200');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  await page.click('#start');
  if (!check(await waitState(page, ['running'], 30), 'the game runs')) return;
  for (let i = 0; i < 200 && (await page.evaluate(() => window.volantisPage.ticks)) < 900; ++i) await sleep(50);
  await page.click('#pause');
  await sleep(200);
  const kept = await page.evaluate(() => ({rows: window.volantisPage.records.trace.slice(),
    dropped: window.volantisPage.records.traceDropped, ticks: window.volantisPage.ticks}));
  const ticksOf = kept.rows.map((r) => column(r, 'tick'));
  check(kept.ticks >= 900 && kept.rows.length >= 200 && kept.rows.length <= 250 &&
        kept.dropped + kept.rows.length === kept.ticks && ticksOf[ticksOf.length - 1] === kept.ticks &&
        ticksOf.every((t, i) => i === 0 || t === ticksOf[i - 1] + 1),
        `after ${kept.ticks} ticks the trace keeps the newest ${kept.rows.length} rows ` +
        `(${kept.dropped} let go), in order`);
  await page.close();
}

async function replay(browser) {
  console.log('-- the golden flight replayed in the page');
  const page = await open(browser, '?input=flight.input&ticks=3000');
  if (!check(await waitState(page, ['ready'], 120), 'the page loads the input script'))
    return;
  const loaded = await page.evaluate(() => performance.now() - window.volantisPage.loadStarted);
  await page.click('#start');
  if (!check(await waitState(page, ['ended'], 300), 'the replay runs to its end'))
    return;
  const result = await page.evaluate(() => {
    const p = window.volantisPage;
    return {hashes: p.records.hashes || [], trace: p.records.trace || [],
            firstFrame: p.firstFrame - p.startClicked, seconds: (performance.now() - p.firstFrame) / 1000};
  });
  for (const [kind, got] of [['hashes', result.hashes], ['csv', result.trace]]) {
    const want = fs.readFileSync(path.join(goldenDir, 'flight.' + kind), 'utf8')
      .trim().split('\n').slice(1);
    let first = -1;
    for (let i = 0; i < Math.max(want.length, got.length); ++i)
      if (want[i] !== got[i]) { first = i; break; }
    check(want.length === 3000 && first < 0,
          `${kind === 'csv' ? 'trace rows' : 'frame hashes'} of all ${want.length} ticks match ` +
          `the desktop's` + (first < 0 ? '' :
            ` (first difference at tick ${first + 1}: want ${want[first]}, got ${got[first]})`));
  }
  console.log(`  load to ready ${loaded.toFixed(0)} ms, click to first frame ` +
              `${result.firstFrame.toFixed(0)} ms, replay ${(3000 / result.seconds).toFixed(0)} ticks/s`);
  await page.close();
}

async function failures_shown(browser) {
  console.log('-- what the page says when things go wrong');
  for (const [query, text] of [['?input=missing.input&ticks=5', 'cannot read missing.input'],
                               ['?input=flight.input', "bad tick count ''"],
                               ['?input=index.html&ticks=5', 'line 1:'],
                               ['?input=../flight.input&ticks=5', 'a file name in this folder']]) {
    const page = await open(browser, query);
    if (await waitState(page, ['ready'], 120)) await page.click('#start');
    await waitState(page, ['failed'], 30);
    const shown = await page.$eval('#message', (m) => m.hidden ? '' : m.textContent);
    check(shown.includes('stopped with an error') && shown.includes(text),
          `${query}: the page says "${shown.trim()}"`);
    await page.close();
  }
  // A browser that refuses sound: headless Chromium starts audio whatever its autoplay policy,
  // so its audio contexts are made to stay suspended, as a refusing browser leaves them.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const Native = window.AudioContext;
    window.AudioContext = function (options) {
      const context = new Native(options);
      context.suspend();
      Object.defineProperty(context, 'state', {get: () => 'suspended'});
      context.resume = () => { window.resumed = (window.resumed || 0) + 1; return Promise.resolve(); };
      return context;
    };
  });
  await page.setViewport({width: 1000, height: 700, hasTouch: true});
  await page.goto(base + '/index.html');
  if (await waitState(page, ['ready'], 120)) {
    await page.click('#start');
    await waitState(page, ['running'], 30);
    await sleep(1000);
    const note = await page.$eval('#notice', (n) => n.hidden ? '' : n.textContent);
    check(note.includes('Sound is off'), `refused sound is told: "${note}"`);
    check((await page.evaluate(() => window.volantisPage.ticks)) > 50, 'and the game plays on');
    // A click on the game asks for sound again, and so does a tap (which no click follows).
    await page.mouse.click(500, 350);
    const clicked = await page.evaluate(() => window.resumed || 0);
    const session = await page.target().createCDPSession();
    await touchScreen(session, 'touchStart', [{x: 500, y: 350}]);
    await touchScreen(session, 'touchEnd', []);
    await sleep(100);
    const tapped = await page.evaluate(() => window.resumed || 0);
    check(clicked >= 1 && tapped > clicked, `a click and a tap on the game ask for sound again (${clicked}, ${tapped})`);
  }
  await page.close();
}

async function noWebAssembly(browser) {
  console.log('-- a browser without WebAssembly');
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(base + '/index.html');
  await waitState(page, ['failed'], 30);
  const shown = await page.$eval('#message', (m) => m.hidden ? '' : m.textContent);
  check(shown.includes('does not offer WebAssembly') && !shown.includes('error'), `the page says "${shown.trim()}"`);
  await page.close();
}

// A frame as a link carries it: version byte and payload, CRC-32 (zlib's), base64url unpadded.
function framedCode(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  crc = (crc ^ 0xffffffff) >>> 0;
  const all = Buffer.from([...bytes, crc & 255, (crc >>> 8) & 255, (crc >>> 16) & 255, crc >>> 24]);
  return all.toString('base64url');
}
// The rows of the first `count` ticks of a page opened with `query`, clicked to start.
async function flownRows(browser, query, count) {
  const page = await open(browser, query);
  let told = null;
  if (await waitState(page, ['ready'], 60)) {
    told = await page.$eval('#start', (s) => s.hidden ? '' : s.textContent.replace(/\s+/g, ' ').trim());
    await page.click('#start');
    if (await waitState(page, ['running'], 30))
      for (let i = 0; i < 200 && (await rowsOf(page)) < count; ++i) await sleep(50);
  }
  const rows = (await traceRows(page)).slice(0, count);
  await page.close();
  return {told, rows};
}
const firstDifference = (a, b) => {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return -1;
};

async function links(browser) {
  console.log('-- a flight as a link');
  // A flight flown in the page, its link opened in a fresh page: the same ticks.
  const page = await open(browser, '?trace=1');
  if (!check(await waitState(page, ['ready'], 60), 'the page loads')) return;
  await page.click('#start');
  if (!check(await waitState(page, ['running'], 30), 'the game runs')) return;
  await page.keyboard.down('ArrowLeft');
  await sleep(250);
  await page.keyboard.down(' ');
  await sleep(250);
  await page.keyboard.up('ArrowLeft');
  await sleep(200);
  await page.keyboard.up(' ');
  await page.click('#link');
  const shared = await page.evaluate(() => ({
    link: window.volantisPage.link, rows: window.volantisPage.records.trace.slice(),
    field: document.getElementById('link-field').value,
    shown: !document.getElementById('linkbox').hidden,
    focused: document.activeElement.id,
  }));
  check(shared.shown && shared.focused === 'link-field' && shared.field === shared.link &&
        shared.link.startsWith(base + '/index.html?trace=1#flight='),
        `the Link button shows the flight's link to copy (${shared.link.length} characters)`);
  await page.keyboard.press('Escape');
  check(await page.evaluate(() => document.getElementById('linkbox').hidden &&
                                  document.activeElement.id === 'canvas'),
        'Escape closes the link and gives the game the focus back');
  await page.close();
  const opened = await flownRows(browser, shared.link.slice(base.length + '/index.html'.length),
                                 shared.rows.length);
  check(/A shared flight, \d+ s/.test(opened.told || ''),
        `the start overlay tells what the link holds ("${opened.told}")`);
  const first = firstDifference(shared.rows, opened.rows);
  check(shared.rows.length > 100 && first < 0,
        `opened, the link flies the same ${shared.rows.length} ticks` + (first < 0 ? '' :
          ` (first difference at tick ${first + 1}: ${shared.rows[first]} / ${opened.rows[first]})`));

  // The golden flight's link from the desktop's --share: the golden frame hashes in the page.
  const golden = process.env.GOLDEN_LINK;
  const replayed = await open(browser, '?ticks=3000' + golden);
  if (check(await waitState(replayed, ['ready'], 60), 'the golden link loads')) {
    const title = await replayed.$eval('#start strong', (s) => s.textContent);
    check(title === 'A shared flight, 15 s', `the golden link is "${title}"`);
    await replayed.click('#start');
    await waitState(replayed, ['ended'], 120);
  }
  const hashes = await replayed.evaluate(() => window.volantisPage.records.hashes || []);
  const want = fs.readFileSync(path.join(goldenDir, 'flight.hashes'), 'utf8').trim().split('\n').slice(1);
  const differs = firstDifference(want, hashes);
  check(want.length === 3000 && differs < 0,
        `the golden link (${golden.length} characters) gives the golden frame hashes of all ` +
        `${want.length} ticks` + (differs < 0 ? '' : ` (first difference at tick ${differs + 1})`));
  await replayed.close();

  // Links that are not good are told on the start overlay, and the game then starts as without
  // one: the ticks of a plain start.
  const code = golden.slice('#flight='.length);
  const middle = code.length >> 1;
  const swapped = code.slice(0, middle) + (code[middle] === 'A' ? 'B' : 'A') + code.slice(middle + 1);
  const bad = [
    ['damaged (a character not of the code)', code.slice(0, middle) + '!' + code.slice(middle + 1), 'damaged'],
    ['cut', code.slice(0, -3), 'damaged'],
    ['tampered (a character changed)', swapped, 'damaged'],
    ['oversized (more than an hour of ticks)', framedCode([1, 0x81, 0xa0, 0x2c, 0]), 'ticks'],
    ['of a foreign version', framedCode([2, 1, 0, 0]), 'of version 2'],
  ];
  const plain = await flownRows(browser, '?trace=1', 120);
  for (const [what, badCode, text] of bad) {
    const got = await flownRows(browser, '?trace=1#flight=' + badCode, 120);
    check((got.told || '').includes('This flight link cannot be played: ') &&
          got.told.includes(text) && !got.told.includes('A shared flight') &&
          plain.rows.length === 120 && firstDifference(plain.rows, got.rows) < 0,
          `a link ${what} is told ("${got.told}") and none of it played`);
  }
}

// Packs the page's folder for the offline checks from a program folder; gives the build's hash.
function pack(program) {
  return childProcess.execFileSync('python3', [process.env.PACK, program,
    path.join(process.env.WORK, 'icons'), path.join(process.env.WORK, 'site', 'offline')])
    .toString().trim();
}
const serverRequests = () =>
  fs.readFileSync(process.env.SERVER_LOG, 'utf8').split('\n').filter((l) => l.includes('"GET ')).length;

// Cuts the network (or gives it back) for the page and for the service worker behind it.
// A target's conditions hold as long as the session that set them: one session per target.
const networkSessions = new Map();
async function network(browser, page, online) {
  const conditions = {offline: !online, latency: 0, downloadThroughput: -1, uploadThroughput: -1};
  const targets = [page.target(), ...browser.targets().filter((t) =>
    t.type() === 'service_worker' && t.url().includes('/offline/'))];
  let done = 0;
  for (const target of targets) {
    // A worker a newer one replaced may be listed still but answer no more.
    const within = (promise) => Promise.race([promise, sleep(3000).then(() => {
      throw new Error('no answer');
    })]);
    try {
      if (!networkSessions.has(target)) {
        const session = await within(target.createCDPSession());
        await within(session.send('Network.enable'));
        networkSessions.set(target, session);
      }
      await within(networkSessions.get(target).send('Network.emulateNetworkConditions', conditions));
      ++done;
    } catch (e) {
      if (target === page.target()) throw e;
    }
  }
  return done;
}

// Plays from the page as loaded: it starts on a click and ticks.
async function plays(page, what) {
  if (!check(await waitState(page, ['ready'], 60), `${what}: the page loads`)) return;
  await page.click('#start');
  if (!check(await waitState(page, ['running'], 30), `${what}: the game starts`)) return;
  await sleep(800);
  const ticks = await page.evaluate(() => window.volantisPage.ticks);
  check(ticks > 50, `${what}: the game plays (${ticks} ticks)`);
}

// The build of every file the page loaded, as it asked for them.
const loadedBuilds = (page) => page.evaluate(() => performance.getEntriesByType('resource')
  .map((e) => e.name).filter((n) => /volantis\.(js|wasm|data)/.test(n))
  .map((n) => n.replace(/^.*\/(volantis\.[a-z]+)\?build=/, '$1 ')));

async function offline(browser) {
  console.log('-- the page installs and plays offline; a rebuild replaces it');
  const context = await browser.createBrowserContext();
  const first = pack(path.join(process.env.WORK, 'program'));
  let page = await context.newPage();
  await page.goto(base + '/offline/index.html');
  const manifest = await page.evaluate(() =>
    fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
  check(manifest.name === 'Volantis' && manifest.display === 'fullscreen' &&
        manifest.orientation === 'any' &&
        manifest.icons.some((i) => i.sizes === '512x512') &&
        manifest.icons.some((i) => i.sizes === '192x192'),
        `the manifest names the game, full screen in any orientation, with its icons ` +
        `(${manifest.icons.map((i) => i.sizes).join(' ')})`);
  const icon = await page.evaluate(() => fetch('icon-192.png').then((r) => r.blob())
    .then((b) => createImageBitmap(b)).then((b) => `${b.width}x${b.height}`));
  check(icon === '192x192', `the icon is a picture of its size (${icon})`);
  const until = Date.now() + 30000;
  while (Date.now() < until && await page.evaluate(() => window.volantisPage.offline) !== 'ready')
    await sleep(100);
  check(await page.evaluate(() => window.volantisPage.offline) === 'ready',
        'the service worker keeps the files after the first visit');

  const before = serverRequests();
  const sessions = await network(browser, page, false);
  check(sessions === 2, `the network is cut for the page and its service worker (${sessions})`);
  await page.reload();
  await plays(page, 'offline');
  check(await page.evaluate(() => window.volantisPage.build) === first,
        'offline: the page of the build kept');
  check(serverRequests() === before, `offline: nothing reached the server ` +
        `(${serverRequests() - before} requests)`);
  check(await network(browser, page, true) === 2, 'the network is back');
  await page.close();

  // A new build on the server: the next visit runs its files only, and keeps them instead.
  const second = pack(path.join(process.env.WORK, 'rebuilt'));
  check(second !== first, `a changed file changes the build's hash (${first} -> ${second})`);
  page = await context.newPage();
  await page.goto(base + '/offline/index.html');
  await plays(page, 'the next visit');
  const loaded = await loadedBuilds(page);
  check(await page.evaluate(() => window.volantisPage.build === volantisPage.build &&
                                  window.volantisRebuilt === true) &&
        loaded.length === 3 && loaded.every((l) => l.endsWith(' ' + second)),
        `the next visit runs the new build's files only (${loaded.join(', ')})`);
  // The browser looks for the new worker when it likes (at a visit, or when the page asks):
  // the page is visited again until the new build is kept, for at most 40 s.
  // The worker's caches are named after its scope and build ('volantis SCOPE ID').
  const caches = async () => page.evaluate(() => caches.keys());
  const keptOnly = (names, id) => names.length === 1 && names[0] === `volantis ${base}/offline/ ${id}`;
  const waitCaches = Date.now() + 40000;
  let visits = 1;
  for (let next = Date.now() + 5000; Date.now() < waitCaches &&
       !keptOnly(await caches(), second); await sleep(100)) {
    if (Date.now() > next) {
      await page.reload();
      ++visits;
      next = Date.now() + 5000;
    }
  }
  check(keptOnly(await caches(), second) &&
        await page.evaluate(() => window.volantisPage.offline) === 'ready',
        `the new build is kept and the old one dropped (${(await caches()).join(', ')}; ` +
        `${visits} visit(s))`);
  check(await network(browser, page, false) >= 2, 'the network is cut again');
  await page.reload();
  await plays(page, 'offline after the rebuild');
  check(await page.evaluate(() => window.volantisPage.build) === second &&
        await page.evaluate(() => window.volantisRebuilt === true),
        'offline after the rebuild: the new build');
  await page.close();
  await context.close();
}

// The page's weight: every file of the folder, as a server sends it gzipped; and the zip.
function weight() {
  console.log('-- the page\'s weight');
  const zlib = require('zlib');
  const web = process.env.WEB;
  // The folder's files as a browser gets them; their precompressed copies (NAME.gz, NAME.br) are
  // the server's choice of encoding, not more to download.
  const names = fs.readdirSync(web).filter((n) => !/\.(gz|br)$/.test(n)).sort();
  let total = 0;
  for (const name of names) {
    const data = fs.readFileSync(path.join(web, name));
    const packed = zlib.gzipSync(data, {level: 9}).length;
    // The manifest's screenshots are an installer's to show: no visit downloads them.
    if (!name.startsWith('screenshot-')) total += packed;
    console.log(`  ${name.padEnd(22)} ${String(data.length).padStart(9)} ${String(packed).padStart(8)} gzipped`);
  }
  check(names.length > 5 && total <= 800000, `the page weighs at most 0.8 MB gzipped (${total} bytes)`);
  let zipped = [];
  try {
    zipped = childProcess.execFileSync('python3', ['-c', 'import sys, zipfile\n' +
      'print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', web + '.zip'])
      .toString().trim().split('\n').sort();
  } catch (e) {
    console.log('  ' + e.message);
  }
  check(zipped.join() === names.join(), `${path.basename(web)}.zip holds the folder, index.html at ` +
        `its root (${zipped.length} files)`);
}

run('browser test', async () => {
  weight();
  // One browser for every check; the page's sound refusal is staged in the page itself.
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    await loading(browser);
    await play(browser);
    await touchFlight(browser);
    await screens(browser);
    await gamepad(browser);
    await offline(browser);
    await toolbar(browser);
    await links(browser);
    await replay(browser);
    await traceTail(browser);
    await resizedWhilePaused(browser);
    await failures_shown(browser);
    await noWebAssembly(browser);
  } finally {
    await browser.close();
  }
});
