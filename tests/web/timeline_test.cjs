'use strict';
// The page's timeline, run by browser_test.sh after browser_test.cjs: a watched flight's slider
// goes to a moment, steps and speeds act, &t= opens at a moment (a bad one is told), the Link
// button offers the moment's link, and a flight flown on from a moment is a link that a fresh
// page replays to what was seen. Prints the jump times for BENCHMARKS.md. Arguments: the served
// folder's URL and tests/golden.
const fs = require('fs');
const path = require('path');
const {FINGER, FLIGHT_CONTROLS, SCREENS, meets, turned} = require('./screens.cjs');

const [base, goldenDir] = process.argv.slice(2);
const {check, failures, sleep, launch, run} = require('./harness.cjs');
const goldenLines = fs.readFileSync(path.join(goldenDir, 'flight.csv'), 'utf8').trim().split('\n');
const golden = goldenLines.slice(1);
const angleAt = goldenLines[0].split(',').indexOf('angle');

async function open(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto(base + '/index.html' + address);
  return page;
}
async function waitState(page, wanted, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const s = await page.evaluate(() => window.volantisPage && window.volantisPage.state);
    if (wanted.includes(s)) return true;
    await sleep(50);
  }
  return false;
}
// Opens a page and starts it; false when it does not run.
async function started(page) {
  if (!await waitState(page, ['ready'], 120)) return false;
  await page.click('#start');
  return waitState(page, ['running'], 60);
}
const timeline = (page) => page.evaluate(() => window.volantisPage.timeline);
const act = (page, what) => page.evaluate((w) => window.volantisPage.timelineDo(w), what);
const rows = (page) => page.evaluate(() => (window.volantisPage.records.trace || []).slice());
const tickOf = (row) => Number(row.split(',')[0]);

async function watching(browser) {
  console.log('-- the timeline of a watched link');
  const page = await open(browser, '?trace=1' + process.env.GOLDEN_LINK);
  if (!check(await started(page), 'the golden flight\'s link runs')) return;
  await sleep(300);
  const bar = await page.evaluate(() => {
    const s = document.getElementById('timeline-slider');
    return {shown: !document.getElementById('timeline').hidden, type: s.type, max: s.max,
            label: s.getAttribute('aria-label')};
  });
  check(bar.shown && bar.type === 'range' && bar.max === '3000' && bar.label,
        `the timeline shows with a range slider over the flight's 3000 ticks (${JSON.stringify(bar)})`);

  // The slider goes to a moment: the moment of the straight run.
  await act(page, 'pause');
  await page.evaluate(() => {
    const s = document.getElementById('timeline-slider');
    s.value = '1500';
    s.dispatchEvent(new Event('input'));
  });
  let t = await timeline(page);
  check(t.tick === 1500 && t.paused, `the slider goes to tick 1500 (${t.tick})`);
  const seenFrom = (await rows(page)).length;
  await act(page, 'forward');
  await act(page, 'forward');
  await act(page, 'back');
  t = await timeline(page);
  const stepped = (await rows(page)).slice(seenFrom);
  check(t.paused && t.tick === 1501 && stepped.length === 2 && stepped[0] === golden[1500] &&
        stepped[1] === golden[1501],
        `paused, two ticks on and one back: tick ${t.tick}, the golden rows of 1501 and 1502`);
  // The slider by keys.
  await page.focus('#timeline-slider');
  await page.keyboard.press('ArrowRight');
  t = await timeline(page);
  check(t.tick === 1502, `the slider's Right arrow goes one tick on (${t.tick})`);
  await page.keyboard.press('Home');
  check((await timeline(page)).tick === 0, 'Home goes to the start');

  // Speeds: ticks a second at 1/8 and 8 times, every row the straight run's.
  await act(page, 'goto 200');
  for (const [index, name, low, high] of [[0, '1/8', 10, 40], [6, '8', 500, 4000]]) {
    await act(page, 'speed ' + index);
    if ((await timeline(page)).paused) await act(page, 'pause');
    const from = await timeline(page);
    const rowsFrom = (await rows(page)).length;
    await sleep(1000);
    const to = await timeline(page);
    const played = (await rows(page)).slice(rowsFrom);
    const wrong = played.filter((r) => r !== golden[tickOf(r) - 1]);
    check(to.speedName === name && to.tick - from.tick >= low && to.tick - from.tick <= high &&
          wrong.length === 0,
          `at ${name} times ${to.tick - from.tick} ticks in a second, all the golden rows` +
          (wrong.length ? ` (not: ${wrong[0]})` : ''));
    await act(page, 'pause');
    await act(page, 'goto 200');
  }
  await act(page, 'speed 3');

  // The Link button offers the flight's link and the moment's.
  await act(page, 'goto 1234');
  await page.click('#link');
  const links = await page.evaluate(() => ({link: window.volantisPage.link,
    moment: window.volantisPage.momentLink,
    shown: !document.getElementById('moment-field').hidden}));
  check(links.shown && links.moment === links.link + '&t=6.17',
        `the Link button offers the moment's link too (…${links.moment.slice(-12)})`);
  await page.click('#link-close');
  await page.close();
  return links;
}

// Every control shown, by name, and the timeline's band, the picture and the screen; with
// what each control's centre hits.
function layoutOf(page) {
  return page.evaluate(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
    const shown = (e) => !e.closest('[hidden]') && e.getBoundingClientRect().width > 0;
    const controls = Array.from(document.querySelectorAll(
      '[data-action], #toolbar button, #fullscreen, #linkbox input, #linkbox button, ' +
      '#timeline button, #timeline select, #timeline input')).filter(shown).map((e) => {
      const r = rect(e);
      const hit = document.elementFromPoint(r.x + r.w / 2, r.y + r.h / 2);
      return {name: e.dataset.action || e.id, timeline: !!e.closest('#timeline'), ...r,
              hit: !!hit && (hit === e || e.contains(hit))};
    });
    const band = document.getElementById('timeline'), box = document.getElementById('linkbox');
    return {controls, band: band && shown(band) ? rect(band) : null, box: shown(box) ? rect(box) : null,
            picture: rect(document.getElementById('canvas')), width: innerWidth, height: innerHeight};
  });
}
const TIMELINE = ['timeline-back', 'timeline-play', 'timeline-forward', 'timeline-slider',
                  'timeline-speed', 'timeline-fly', 'timeline-clip'];

// The timeline's band while a flight is watched: each of its controls on the screen, answering
// at its centre, a finger's size at least; no control of the page meets another, and the band
// meets neither the picture nor any control but its own, nor the link box.
function checkBand(l, what) {
  const parts = l.controls.filter((c) => c.timeline);
  const names = (list) => list.map((c) => c.name).join(' ') || 'none';
  check(l.band && TIMELINE.every((n) => parts.some((c) => c.name === n)) && parts.length === TIMELINE.length,
        `${what}: the timeline shows its ${TIMELINE.length} controls (${names(parts)})`);
  const off = parts.filter((c) => c.x < 0 || c.y < 0 || c.x + c.w > l.width + 0.5 || c.y + c.h > l.height + 0.5);
  const small = parts.filter((c) => c.w < FINGER || c.h < FINGER);
  const covered = parts.filter((c) => !c.hit);
  check(parts.length && !off.length && !small.length && !covered.length,
        `${what}: each inside the screen (off: ${names(off)}), at least ${FINGER} px ` +
        `(smaller: ${names(small)}), answering at its centre (covered: ${names(covered)})`);
  const pairs = [];
  l.controls.forEach((a, i) => l.controls.slice(i + 1).forEach((b) => {
    if (meets(a, b) && !(a.name.startsWith('link-') && b.name.startsWith('link-'))) pairs.push(a.name + '/' + b.name);
  }));
  const under = l.band ? l.controls.concat(l.box ? [{name: 'linkbox', ...l.box}] : [])
    .filter((c) => !c.timeline && meets(c, l.band)) : [];
  check(l.band && !pairs.length && !under.length && !meets(l.band, l.picture),
        `${what}: no control meets another (${pairs.join(', ') || 'none'}), the band meets no ` +
        `other control (${names(under)}) nor the picture`);
}

// The timeline on every screen, pressed as its player presses it (a finger, or a desk's mouse):
// its band fits, every control answers its tap, the link box finds room beside it, a turn of
// the phone plans it anew, and "Fly from here" gives the screen back to the flying plan, whose
// touch controls fly again.
async function screens(browser) {
  console.log('-- the timeline on every screen, by touch or mouse');
  for (const [what, width, height, dpr, touch] of SCREENS) {
    const page = await browser.newPage();
    const viewport = {width, height, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch};
    await page.setViewport(viewport);
    page.on('pageerror', (e) => console.log('page error: ' + e.message));
    const session = await page.target().createCDPSession();
    const touchAt = (type, p) => session.send('Input.dispatchTouchEvent',
                                              {type, touchPoints: p ? [{x: p.x, y: p.y, id: 1}] : []});
    const tap = async (p) => {
      if (!touch) return page.mouse.click(p.x, p.y);
      await touchAt('touchStart', p);
      await sleep(30);
      await touchAt('touchEnd');
    };
    const at = (l, name, fx = 0.5) => {
      const c = l.controls.find((c) => c.name === name) || {x: -1, y: -1, w: 0, h: 0};
      return {x: c.x + fx * c.w, y: c.y + c.h / 2};
    };
    const startedByTap = async (address) => {
      await page.goto(base + '/index.html' + address);
      if (!await waitState(page, ['ready'], 120)) return false;
      await tap(await page.$eval('#start-button', (b) => {
        const r = b.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
      }));
      const running = await waitState(page, ['running'], 60);
      await sleep(300);
      return running;
    };
    // The flying plan of this screen, from a flight of the player's own.
    if (!check(await startedByTap('?trace=1&own=1'), `${what}: a flight of one's own runs`)) { await page.close(); continue; }
    const flying = await layoutOf(page);
    if (!check(await startedByTap('?trace=1' + process.env.GOLDEN_LINK), `${what}: a tap starts the watched flight`)) { await page.close(); continue; }
    // What each tap reaches: a touch's target (or a mouse button's), and the Clip button's
    // click, kept from making a clip.
    await page.evaluate(() => {
      window.reached = [];
      for (const type of ['touchstart', 'mousedown'])
        addEventListener(type, (e) => window.reached.push(e.target.closest('[id]').id), true);
      addEventListener('click', (e) => {
        if (!e.target.closest('#timeline-clip')) return;
        window.reached.push('clicked ' + e.target.closest('[id]').id);
        e.stopImmediatePropagation();
      }, true);
    });
    const reached = () => page.evaluate(() => window.reached.splice(0));
    let l = await layoutOf(page);
    const taps = [];
    const tapped = async (name, fx) => {
      await tap(at(l, name, fx));
      await sleep(200);
      const got = await reached();
      if (!got.includes(name) && !got.includes('clicked ' + name)) taps.push(`${name} (${got.join(' ') || 'nothing'})`);
      return timeline(page);
    };
    const paused = await tapped('timeline-play');
    l = await layoutOf(page);
    checkBand(l, what);
    const on = await tapped('timeline-forward');
    const back = await tapped('timeline-back');
    const moved = await tapped('timeline-slider', 0.75);
    check(paused && paused.paused && on.tick === paused.tick + 1 && back.tick === paused.tick &&
          moved.tick > 1800 && moved.tick < 2700,
          `${what}: a tap on Pause pauses, on "One tick on" steps one tick, on "One tick back" ` +
          `one back (${paused && paused.tick}, ${on.tick}, ${back.tick}) and at three quarters ` +
          `of the slider goes there (${moved.tick})`);
    // The speed's list opens at a tap; its keys choose.
    await tapped('timeline-speed');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await sleep(200);
    const faster = await timeline(page);
    await tapped('timeline-clip');
    check(!taps.length && faster.speedName === '2',
          `${what}: each tap reaches its control, the speed's list chooses 2 times ` +
          `(${faster.speedName}; missed: ${taps.join(', ') || 'none'})`);
    // The link box, with the moment's link, finds room beside the band.
    await tap(at(l, 'link'));
    await sleep(300);
    const withLink = await layoutOf(page);
    check(withLink.box, `${what}: Link shows the link box while the flight is watched`);
    checkBand(withLink, `${what} with the link shown`);
    await tap(at(withLink, 'link-close'));
    await sleep(200);
    if (touch) {
      // Turned a quarter and back: planned anew each time.
      for (const [w, h] of [[height, width], [width, height]]) {
        await page.setViewport({...viewport, width: w, height: h});
        await sleep(300);
        checkBand(await layoutOf(page), `${what} turned to ${w}x${h}`);
      }
    }
    // "Fly from here" by tap: the band goes, the flying plan comes back and flies.
    l = await layoutOf(page);
    await tap(at(l, 'timeline-fly'));
    await sleep(300);
    const after = await layoutOf(page);
    checkFlying(flying, after, await timeline(page), `${what}: after "Fly from here"`);
    if (touch) {
      const from = (await rows(page)).length;
      await touchAt('touchStart', at(after, 'turn-anticlockwise'));
      await sleep(400);
      await touchAt('touchEnd');
      await sleep(60);
      check(turned((await rows(page)).slice(from), angleAt) === 1,
            `${what}: then a finger on ↺ turns anticlockwise`);
      // A finger on a flight control while the flight plays takes over as well, and the control
      // under it stays where it stood.
      if (check(await startedByTap('?trace=1&again=1' + process.env.GOLDEN_LINK),
                `${what}: the watched flight runs again`)) {
        const watched = await layoutOf(page);
        const start = (await rows(page)).length;
        await touchAt('touchStart', at(watched, 'turn-anticlockwise'));
        await sleep(400);
        await touchAt('touchEnd');
        await sleep(300);
        const t = await timeline(page);
        checkFlying(flying, await layoutOf(page), t, `${what}: after a finger on ↺`);
        const moved = FLIGHT_CONTROLS.filter((name) => apart(...[flying, watched].map((l) =>
          l.controls.find((c) => c.name === name))));
        check(t.flownOnAt > 0 && turned((await rows(page)).slice(start), angleAt) === 1 && !moved.length,
              `${what}: that finger flew on from tick ${t.flownOnAt} and turned anticlockwise; the ` +
              `flight controls stood where they fly (moved: ${moved.join(' ') || 'none'})`);
      }
    }
    await page.close();
  }
}

// The screen once the flight is taken over: no band, each control and the picture where the
// flying plan (a flight of one's own on the same screen) puts them.
const apart = (a, b) => !a || !b || ['x', 'y', 'w', 'h'].some((k) => Math.abs(a[k] - b[k]) > 0.5);
function checkFlying(flying, l, t, what) {
  const moved = flying.controls.filter((c) => apart(c, l.controls.find((d) => d.name === c.name)));
  check(t && !t.watching && !l.band && !moved.length && !apart(flying.picture, l.picture) &&
        l.controls.length === flying.controls.length,
        `${what} the band is gone and the screen is the flying plan (moved: ` +
        `${moved.map((c) => c.name).join(' ') || 'none'}; the picture ` +
        `${apart(flying.picture, l.picture) ? 'moved' : 'in place'})`);
}

async function moments(browser, links) {
  console.log('-- links to a moment');
  const page = await open(browser, '?trace=1' + process.env.GOLDEN_LINK + '&t=7.5');
  if (check(await started(page), 'a link with &t=7.5 runs')) {
    await sleep(300);
    const seen = await rows(page);
    check(seen.length > 0 && seen[0] === golden[1500] &&
          await page.evaluate(() => window.volantisPage.momentTick === 1500),
          `&t=7.5 opens at tick 1500: its first row is the golden row of 1501 (${(seen[0] || '').slice(0, 20)})`);
  }
  await page.close();
  const bad = await open(browser, '?trace=1' + process.env.GOLDEN_LINK + '&t=99');
  if (await waitState(bad, ['ready'], 120)) {
    const told = await bad.$eval('#start .refused', (e) => e.hidden ? '' : e.textContent);
    check(/beyond the flight's end.*opens at its start/.test(told), `a moment beyond the end is told ("${told}")`);
    await bad.click('#start');
    await waitState(bad, ['running'], 60);
    await sleep(300);
    const seen = await rows(bad);
    check(seen[0] === golden[0], 'and the flight opens at its start');
  }
  await bad.close();
  if (links) {
    const again = await open(browser, '?trace=1' + links.moment.slice(links.moment.indexOf('#')));
    if (check(await started(again), 'the moment\'s link from the Link button runs')) {
      await sleep(200);
      check((await rows(again))[0] === golden[1234], 'at tick 1234');
    }
    await again.close();
  }
}

async function flyOn(browser) {
  console.log('-- flying on from a moment');
  const page = await open(browser, '?trace=1' + process.env.GOLDEN_LINK);
  if (!check(await started(page), 'the golden link runs')) return;
  await act(page, 'pause');
  await act(page, 'goto 1000');
  const before = (await rows(page)).length;
  await act(page, 'fly-on');
  await page.focus('#canvas');
  await page.keyboard.down('ArrowLeft');
  await sleep(400);
  await page.keyboard.up('ArrowLeft');
  await sleep(200);
  const t = await timeline(page);
  check(!t.watching && t.flownOnAt === 1001, `flown on from tick 1000 (${JSON.stringify(t)})`);
  await page.click('#link');
  const link = await page.evaluate(() => window.volantisPage.link);
  const seen = (await rows(page)).slice(before);
  await page.close();
  const ticks = tickOf(seen[seen.length - 1]);
  const replayed = await open(browser, '?ticks=' + ticks + link.slice(link.indexOf('#')));
  if (!check(await waitState(replayed, ['ready'], 120), 'the new flight\'s link loads')) return;
  await replayed.click('#start');
  await waitState(replayed, ['ended'], 120);
  const again = await rows(replayed);
  await replayed.close();
  const first = again.slice(0, 1000).findIndex((r, i) => r !== golden[i]);
  check(again.length >= ticks && first < 0, 'its first 1000 ticks are the golden flight\'s');
  const wrong = seen.filter((r) => again[tickOf(r) - 1] !== r);
  check(seen.length > 50 && seen[0].startsWith('1001,') && wrong.length === 0,
        `replayed in a fresh page it gives the ${seen.length} rows seen after flying on` +
        (wrong.length ? ` (not: ${wrong[0]})` : ''));
}

async function speed(browser) {
  console.log('-- jumps in a 10-minute flight (for BENCHMARKS.md)');
  const page = await open(browser, process.env.TEN_MINUTE_LINK);
  if (!check(await started(page), 'a 10-minute flight\'s link runs')) return;
  await act(page, 'pause');
  const first = await page.evaluate(() => {
    const s = performance.now();
    window.volantisPage.timelineDo('goto 119999');
    return performance.now() - s;
  });
  const times = await page.evaluate(() => {
    const out = [];
    for (let i = 0; i < 50; ++i) {
      const tick = Math.floor(((i * 7919) % 50) / 50 * 119999);
      const s = performance.now();
      window.volantisPage.timelineDo('goto ' + tick);
      out.push(performance.now() - s);
    }
    window.volantisPage.timelineDo('goto ' + (60000 + 200));
    const s = performance.now();
    window.volantisPage.timelineDo('goto ' + (60000 + 199));
    return {jumps: out, back: performance.now() - s};
  });
  const sorted = times.jumps.slice().sort((a, b) => a - b);
  console.log(`  first jump to the end: ${first.toFixed(1)} ms; a jump: median ` +
              `${sorted[25].toFixed(1)} ms, slowest ${sorted[49].toFixed(1)} ms; ` +
              `a step back at its dearest: ${times.back.toFixed(1)} ms`);
  check((await timeline(page)).tick === 60199, 'the jumps land where they were asked');
  await page.close();
}

async function kept(browser) {
  console.log('-- the flights the page keeps');
  // Twenty kept before, one of them old and pinned: the new one drops the oldest loose one.
  const page = await open(browser, '?trace=1');
  await waitState(page, ['ready'], 120);
  await page.evaluate(() => {
    const old = [];
    for (let i = 0; i < 21; ++i)
      old.push({id: 'old-' + i, date: new Date(2026, 0, 1 + i).toISOString(), ticks: 200,
                recording: '1-200 39\n', picture: '', pinned: i === 0});
    localStorage.setItem('volantis-kept', JSON.stringify(old));
  });
  await page.reload();
  if (!check(await started(page), 'a flight of the player\'s own runs')) return;
  await page.keyboard.down('ArrowLeft');
  await sleep(1300);
  await page.keyboard.up('ArrowLeft');
  const flown = await rows(page);
  await page.keyboard.press('Escape');
  await waitState(page, ['ended'], 10);
  const list = await page.evaluate(() => ({kept: window.volantisPage.keptFlights(),
    shown: !document.getElementById('kept').hidden,
    items: document.querySelectorAll('#kept li').length}));
  const last = list.kept[list.kept.length - 1];
  check(list.kept.length === 21 && list.kept[0].id === 'old-0' && list.kept[1].id === 'old-2' &&
        last.ticks >= flown.length && /^data:image\/png/.test(last.picture) && list.shown &&
        list.items === 21,
        `the ended flight is kept with its picture, after the pinned one and the 20 newest loose ones ` +
        `(${list.kept.length} kept, ${list.items} listed; ${list.kept[0].id}, ${list.kept[1].id}, ` +
        `${last.ticks} ticks of ${flown.length} seen, picture ${last.picture.slice(0, 15)})`);
  // A reload keeps them; Watch shows the flight with its timeline.
  await page.reload();
  await waitState(page, ['ready'], 120);
  const again = await page.evaluate(() => window.volantisPage.keptFlights().length);
  check(again === 21, `the kept flights survive a reload (${again})`);
  await page.evaluate(() => window.volantisPage.showKept());
  await page.click('#kept li:last-child button[data-action=share]');
  const link = await page.evaluate(() => window.volantisPage.keptLink);
  check(/#flight=[A-Za-z0-9_-]+$/.test(link), `Link gives the kept flight's link (${link.length} characters)`);
  await page.click('#kept li:first-child button[data-action=watch]');
  await page.waitForNavigation({timeout: 30000}).catch(() => {});
  if (check(await started(page), 'Watch opens the kept flight')) {
    await sleep(300);
    const t = await timeline(page);
    check(t && t.watching && t.last >= flown.length, `with its timeline (${t && t.last} ticks)`);
    checkBand(await layoutOf(page), 'the kept flight watched');
  }
  await page.close();

  // A storage that refuses is told in one line.
  const full = await browser.newPage();
  await full.evaluateOnNewDocument(() => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === 'volantis-kept') throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, key, value);
    };
  });
  await full.goto(base + '/index.html');
  if (await started(full)) {
    await sleep(500);
    await full.keyboard.press('Escape');
    await waitState(full, ['ended'], 10);
    const told = await full.evaluate(() => window.volantisPage.told || '');
    check(/would not keep the flight \(its storage is full\)/.test(told) && !told.includes('\n'),
          `a full storage is told in one line ("${told}")`);
  }
  await full.close();
}

run('timeline test', async () => {
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    const links = await watching(browser);
    await moments(browser, links);
    await screens(browser);
    await flyOn(browser);
    await kept(browser);
    await speed(browser);
  } finally {
    await browser.close();
  }
});
