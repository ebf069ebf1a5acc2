'use strict';
// The browser half of offline_test.sh: drives headless Chromium with puppeteer-core through the
// page's offline copy. The site is served by scripts/serve-web.py on one port throughout (an
// origin includes its port); stopping the server cuts the network for the page and its worker
// alike.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const work = process.env.WORK;
const site = path.join(work, 'site');
const {check, failures, sleep, launch, run} = require('./harness.cjs');
async function until(seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const got = await test();
    if (got || Date.now() > end) return got;
    await sleep(100);
  }
}

let server = null;
let port = 0;
let log = '';
async function startServer() {
  server = childProcess.spawn('python3', [process.env.SERVE, site, '--port', String(port)],
                              {stdio: ['ignore', 'pipe', 'pipe']});
  server.stderr.on('data', (d) => { log += d; });
  const line = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out);
    });
    server.on('exit', () => reject(new Error('serve-web.py ended: ' + out + log)));
  });
  port = Number(/:(\d+)\/\s*$/.exec(line)[1]);
}
async function stopServer() {
  const ended = new Promise((resolve) => server.on('exit', resolve));
  server.kill();
  await ended;
  server = null;
}
const base = () => `http://127.0.0.1:${port}`;
const requested = (address) => log.includes(`"GET ${address} `);

// Packs a program folder into site/DIR; gives the build's id.
function pack(program, dir) {
  return childProcess.execFileSync('python3', [process.env.PACK, path.join(work, program),
    path.join(work, 'icons'), path.join(site, dir)]).toString().trim();
}
const cacheName = (dir, id) => `volantis ${base()}/${dir}/ ${id}`;
const cacheNames = (page) => page.evaluate(() => caches.keys().then((k) => k.sort()));

// The page as a player opens it: loaded (the program instantiated, its font read) and ready to
// start, and the build of every program file it asked for.
async function opened(page, address) {
  try {
    await page.goto(address);
  } catch (e) {
    return {ready: false, build: null, rebuilt: null, loaded: [], error: e.message};
  }
  const ready = await until(60, () => page.evaluate(() =>
    window.volantisPage && ['ready', 'failed'].includes(volantisPage.state) && volantisPage.state));
  return page.evaluate((ready) => ({
    ready: ready === 'ready', build: volantisPage.build, state: window.volantisPage && volantisPage.state, text: document.body.innerText.slice(0, 300), rebuilt: window.volantisRebuilt || null,
    loaded: performance.getEntriesByType('resource').map((e) => e.name)
      .filter((n) => /volantis\.(js|wasm|data)\?/.test(n)).map((n) => n.replace(/^.*build=/, '')),
  }), ready);
}
const keptHere = (page) => until(30, () =>
  page.evaluate(() => window.volantisPage && volantisPage.offline === 'ready'));
const ofBuild = (got, id) => got.ready && got.build === id && got.loaded.length === 3 &&
  got.loaded.every((b) => b === id);


const dropCopies = (dir, name) => ['.gz', '.br'].forEach((s) =>
  fs.rmSync(path.join(site, dir, name + s), {force: true}));
// What a deploy can leave on the server instead of the new build's file (its precompressed
// copies gone too, so the server sends what is there).
const damages = [
  ['the program cut short (an upload not finished)', (dir) => {
    const file = path.join(site, dir, 'volantis.wasm');
    fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
    dropCopies(dir, 'volantis.wasm');
  }],
  ['the font answered by a page (a host\'s 200 for a missing file)', (dir) => {
    fs.writeFileSync(path.join(site, dir, 'volantis.data'),
                     '<!doctype html><title>Not found</title><p>There is nothing here.');
    dropCopies(dir, 'volantis.data');
  }],
  ['the script of the build before (new page, old program)', (dir) => {
    fs.copyFileSync(path.join(work, 'first', 'volantis.js'), path.join(site, dir, 'volantis.js'));
    dropCopies(dir, 'volantis.js');
  }],
  ['the page of a later deploy', (dir) => {
    fs.appendFileSync(path.join(site, dir, 'index.html'), '<!-- deployed later -->\n');
    dropCopies(dir, 'index.html');
  }],
];

async function damaged(browser) {
  console.log('-- a new build with a damaged file: nothing of it is kept, the old one goes on');
  let n = 0;
  for (const [what, damage] of damages) {
    const dir = 'damaged-' + ++n;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const first = pack('first', dir);
    const got = await opened(page, `${base()}/${dir}/index.html`);
    if (!check(ofBuild(got, first) && await keptHere(page), `${what}: the first build is kept`)) {
      await context.close();
      continue;
    }
    const second = pack('second', dir);
    damage(dir);
    // The next visit brings the new worker, which asks for the new build's page by its build's
    // address (nothing else does) and fails on the damaged file.
    await page.goto(`${base()}/${dir}/index.html`);
    const tried = await until(30, async () =>
      requested(`/${dir}/index.html?build=${second}`) && await page.evaluate(() =>
        navigator.serviceWorker.getRegistration().then((r) => r && !r.installing && !r.waiting)));
    const names = await cacheNames(page);
    check(tried && names.join() === cacheName(dir, first),
          `${what}: the new worker tried, failed and kept nothing (${names.join(', ')})`);
    await stopServer();
    const offline = await opened(page, `${base()}/${dir}/index.html`);
    await startServer();
    check(ofBuild(offline, first) && offline.rebuilt === null,
          `${what}: offline the first build goes on, all of it (${offline.build}: ` +
          `${offline.loaded.join(', ')})`);
    await context.close();
  }
}

// The Clip button's code is kept once a clip is made online (never fetched at install), checked
// as the rest: offline, the Clip makes a WebM; a damaged MP4 muxer is refused and not kept.
async function clipOffline(browser) {
  console.log('-- a clip made online, then offline');
  const dir = 'clip';
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const id = pack('first', dir);
  const got = await opened(page, `${base()}/${dir}/index.html`);
  if (!check(ofBuild(got, id) && await keptHere(page), 'the build is kept')) return context.close();
  const kept = () => page.evaluate((name) => caches.open(name).then((c) => c.keys())
    .then((k) => k.map((r) => r.url.replace(/^.*\//, '').replace(/\?.*$/, '')).sort()), cacheName(dir, id));
  const installed = await kept();
  const clip = async (format) => {
    await page.click('#start-button');
    await until(30, () => page.evaluate(() => volantisPage.state === 'running'));
    await sleep(1000);
    await page.click('#clip');
    if (await until(30, () => page.evaluate(() => Boolean(volantisPage.clipChoice || volantisPage.clip))))
      await page.evaluate((f) => { const b = document.getElementById('clip-' + f); if (b) b.click(); }, format);
    return until(60, () => page.evaluate(() => volantisPage.clip && volantisPage.clip.state !== 'making' && volantisPage.clip));
  };
  fs.writeFileSync(path.join(site, dir, 'mp4-muxer.js'), 'export class Muxer {}\n');
  dropCopies(dir, 'mp4-muxer.js');
  const online = await clip('webm');
  await page.reload();
  await until(60, () => page.evaluate(() => volantisPage.state === 'ready'));
  const damagedMp4 = await clip('mp4');
  const after = await kept();
  check(!installed.includes('clip.js') && !installed.includes('mp4-muxer.js') && online && online.state === 'made' &&
        after.includes('clip.js') && damagedMp4 && damagedMp4.state === 'failed' && !after.includes('mp4-muxer.js'),
        `online a WebM is made and its code kept (${JSON.stringify(online)}: ${installed.length} files at install, ` +
        `then ${after.filter((n) => !installed.includes(n)).join(', ')}); a damaged MP4 muxer is refused, not kept (${JSON.stringify(damagedMp4)})`);
  await stopServer();
  const offline = await opened(page, `${base()}/${dir}/index.html`);
  const made = offline.ready && await clip('webm');
  await startServer();
  check(ofBuild(offline, id) && made && made.state === 'made' && made.format === 'webm' && made.frames > 20,
        `offline the Clip makes a WebM (${JSON.stringify(made)})`);
  await context.close();
}

async function twoCopies(browser) {
  console.log('-- two copies of the page on one site keep their own');
  const context = await browser.createBrowserContext();
  const stable = pack('first', 'volantis');
  const beta = pack('second', 'volantis-beta');
  // What the workers before this one left: caches named 'volantis-ID' only. One of /volantis/'s
  // goes with its first new build; one of another copy's stays.
  const legacy = await context.newPage();
  await legacy.goto(`${base()}/volantis/icon-16.png`);
  await legacy.evaluate(async (base) => {
    await (await caches.open('volantis-0123456789abcdef')).put(`${base}/volantis/index.html`,
                                                               new Response('old'));
    await (await caches.open('volantis-fedcba9876543210')).put(`${base}/volantis-old/index.html`,
                                                               new Response('old'));
  }, base());
  await legacy.close();
  const pages = {};
  for (const [dir, id] of [['volantis', stable], ['volantis-beta', beta]]) {
    pages[dir] = await context.newPage();
    const got = await opened(pages[dir], `${base()}/${dir}/index.html`);
    check(ofBuild(got, id) && await keptHere(pages[dir]), `/${dir}/ is kept`);
  }
  const names = await cacheNames(pages.volantis);
  check(names.join() === [cacheName('volantis', stable), cacheName('volantis-beta', beta),
                          'volantis-fedcba9876543210'].sort().join(),
        `each keeps its own cache, neither dropped the other's; an older worker's cache of ` +
        `this copy is dropped, one of another copy's stays (${names.join(', ')})`);
  const ids = [];
  for (const dir of ['volantis', 'volantis-beta']) {
    const session = await pages[dir].createCDPSession();
    ids.push((await session.send('Page.getAppId')).appId);
    await session.detach();
  }
  check(ids[0] && ids[1] && ids[0] !== ids[1], `they install as two apps (${ids.join(', ')})`);
  await stopServer();
  // /volantis/'s page lies behind /volantis-beta/'s, a hidden tab: it loads all the same.
  for (const [dir, id, rebuilt] of [['volantis', stable, null], ['volantis-beta', beta, 'second']]) {
    const got = await opened(pages[dir], `${base()}/${dir}/index.html`);
    check(ofBuild(got, id) && got.rebuilt === rebuilt, `offline /${dir}/ opens its own build ` +
          `(${got.build}, ${got.rebuilt}, ${got.ready}, ${got.loaded.join(" ")}${got.error ? ", " + got.error : ""}, ${got.state}, ${got.text})`);
  }
  await startServer();
  // A new build of one copy replaces its own cache only.
  const stableNext = pack('third', 'volantis');
  await opened(pages.volantis, `${base()}/volantis/index.html`);
  const replaced = await until(40, async () => {
    const now = await cacheNames(pages.volantis);
    if (now.includes(cacheName('volantis', stableNext)) && !now.includes(cacheName('volantis', stable)))
      return now;
    await pages.volantis.evaluate(() => navigator.serviceWorker.getRegistration()
      .then((r) => r && r.update()).catch(() => {}));
    return false;
  });
  check(replaced && replaced.join() === [cacheName('volantis', stableNext),
                                         cacheName('volantis-beta', beta),
                                         'volantis-fedcba9876543210'].sort().join(),
        `a new build of /volantis/ replaces its copy and leaves /volantis-beta/'s ` +
        `(${(replaced || []).join(', ')})`);
  await context.close();
}

// The manifest's maskable icon: opaque, and the aircraft inside the middle circle every mask
// keeps (its radius is two fifths of the side).
async function maskable(browser) {
  console.log('-- the maskable icon');
  const page = await browser.newPage();
  pack('first', 'icon');
  await page.goto(`${base()}/icon/index.html`);
  const got = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const icon = manifest.icons.find((i) => i.purpose === 'maskable');
    if (!icon) return {maskable: 'none in the manifest'};
    const picture = await createImageBitmap(await (await fetch(icon.src)).blob());
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext('2d');
    context.drawImage(picture, 0, 0);
    const d = context.getImageData(0, 0, picture.width, picture.height).data;
    const size = picture.width;
    let opaque = true, drawn = 0, outside = 0;
    for (let y = 0; y < picture.height; ++y)
      for (let x = 0; x < size; ++x) {
        const i = (y * size + x) * 4;
        opaque = opaque && d[i + 3] === 255;
        if (d[i] === 0x10 && d[i + 1] === 0x14 && d[i + 2] === 0x18) continue;
        ++drawn;
        if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size) ++outside;
      }
    return {sizes: icon.sizes, width: picture.width, height: picture.height, opaque, outside,
            share: drawn / (size * picture.height)};
  });
  check(got.sizes === '512x512' && got.width === 512 && got.height === 512 && got.opaque &&
        got.outside === 0 && got.share > 0.1,
        `the maskable icon is opaque, the aircraft inside the safe circle (${JSON.stringify(got)})`);
  await page.close();
}

run('offline test', async () => {
  try {
    await startServer();
    const browser = await launch();
    try {
      await damaged(browser);
      await twoCopies(browser);
      await clipOffline(browser);
      await maskable(browser);
    } finally {
      await browser.close();
    }
  } finally {
    if (server) await stopServer();
  }
});
