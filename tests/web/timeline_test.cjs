'use strict';
// The page's timeline, run by browser_test.sh after browser_test.cjs: a watched flight's slider
// goes to a moment, steps and speeds act, &t= opens at a moment (a bad one is told), the Link
// button offers the moment's link, and a flight flown on from a moment is a link that a fresh
// page replays to what was seen. Prints the jump times for BENCHMARKS.md. Arguments: the served
// folder's URL and tests/golden.
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [base, goldenDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const golden = fs.readFileSync(path.join(goldenDir, 'flight.csv'), 'utf8').trim().split('\n').slice(1);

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

// The timeline on phones, pressed as their players press it: by dispatched touches, which the
// page must not take for flying (a tap on Pause pauses, one on "One tick on" steps one tick).
async function phones(browser) {
  console.log('-- the timeline on phones, by touch');
  for (const [width, height] of [[390, 844], [844, 390], [568, 320]]) {
    const what = `phone ${width}x${height}`;
    const page = await browser.newPage();
    await page.setViewport({width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    page.on('pageerror', (e) => console.log('page error: ' + e.message));
    await page.goto(base + '/index.html?trace=1' + process.env.GOLDEN_LINK);
    const session = await page.target().createCDPSession();
    const tap = async (p) => {
      await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p.x, y: p.y, id: 1}]});
      await sleep(30);
      await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    };
    const centre = (id) => page.evaluate((i) => {
      const r = document.getElementById(i).getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, id);
    if (!check(await waitState(page, ['ready'], 120), `${what}: the page loads`)) continue;
    await tap(await centre('start-button'));
    if (!check(await waitState(page, ['running'], 60), `${what}: a tap starts the flight`)) continue;
    await sleep(300);
    await tap(await page.evaluate(() => {
      const b = document.querySelector('#timeline button[aria-label="Play or pause"]').getBoundingClientRect();
      return {x: b.left + b.width / 2, y: b.top + b.height / 2};
    }));
    await sleep(200);
    const paused = await timeline(page);
    await tap(await page.evaluate(() => {
      const b = document.querySelector('#timeline button[aria-label="One tick on"]').getBoundingClientRect();
      return {x: b.left + b.width / 2, y: b.top + b.height / 2};
    }));
    await sleep(200);
    const stepped = await timeline(page);
    check(paused && paused.paused && stepped && stepped.tick === paused.tick + 1,
          `${what}: a tap on Pause pauses and one on "One tick on" steps one tick (${paused && paused.tick} to ${stepped && stepped.tick})`);
    await page.close();
  }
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

(async () => {
  const dir = path.join(process.env.PROFILE, 'timeline');
  fs.mkdirSync(dir, {recursive: true});
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM, headless: true, userDataDir: dir,
    // Chromium refuses to start as root with its sandbox; players' browsers keep theirs.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const links = await watching(browser);
    await moments(browser, links);
    await phones(browser);
    await flyOn(browser);
    await kept(browser);
    await speed(browser);
  } finally {
    await browser.close();
  }
  if (failures.length) {
    console.log(`timeline test: ${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('timeline test: all checks passed');
})().catch((e) => {
  console.log('timeline test: ' + (e && e.stack || e));
  process.exit(1);
});
