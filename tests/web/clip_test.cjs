'use strict';
// Driven by tests/web/clip_test.sh: the page's Clip button on the golden flight.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const [base] = process.argv.slice(2);
const flight = fs.readFileSync(process.env.FLIGHT, 'utf8');
// The golden flight's ticks (its last range's end) and so its clip's pictures: every fourth tick.
const ticks = Math.max(...flight.split('\n').map((l) => Number((/^\d+-(\d+)/.exec(l) || [])[1] || 0)));
const frames = Math.floor((ticks - 1) / 4) + 1;
const {check, failures, sleep, launch, run} = require('./harness.cjs');
const clipState = (page) => page.evaluate(() => window.volantisPage.clip || {});
const downloads = () => fs.readdirSync(process.env.DOWNLOADS).filter((n) => !n.endsWith('.crdownload'));

async function until(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const value = await page.evaluate(test);
    if (value) return value;
    await sleep(50);
  }
  return null;
}

// The golden flight watched (as the toolbar's Open shows a saved one), the game running.
// With a link (#flight=CODE), that link's flight instead.
async function watching(browser, beforeLoad, link, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || {width: 1400, height: 1000});
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  if (link === '?fly') {
    await page.goto(base + '/index.html');
  } else if (link) {
    await page.goto(base + '/index.html' + link);
  } else {
    await page.goto(base + '/index.html');
    await page.evaluate((f) => sessionStorage.setItem('volantis-watch', f), flight);
    await page.goto(base + '/index.html?watch=1');
  }
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: process.env.DOWNLOADS});
  if (!await until(page, () => window.volantisPage.state === 'ready', 120)) throw new Error('the page did not load');
  if (viewport && viewport.hasTouch) await tap(cdp, await centreOf(page, '#start-button'));
  else await page.click('#start-button');
  if (!await until(page, () => window.volantisPage.state === 'running', 60)) throw new Error('the game did not start');
  return {page, asked, cdp};
}

// A finger's tap through the DevTools protocol, as a touch screen gives it.
async function tap(cdp, p) {
  const point = {x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1};
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await sleep(40);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}
const centreOf = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return {x: r.left + r.width / 2, y: r.top + r.height / 2};
});

// A click on a Clip button, then on the format it offers (the browser here encodes H.264 too).
async function clipAs(page, opener, format) {
  await page.click(opener);
  if (!await until(page, () => window.volantisPage.clipChoice, 30)) return false;
  await page.click('#clip-' + format);
  return true;
}

function probe(file) {
  const out = childProcess.execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
    'stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels:format=duration,format_name',
    '-of', 'json', file]).toString();
  return JSON.parse(out);
}

const decode = (args) => childProcess.execFileSync('ffmpeg', ['-v', 'error', ...args], {maxBuffer: 1 << 26});
const rgb = (png) => decode(['-i', png, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);

// Pictures 0 and 375 against the game's frames at ticks 1 and 1501, each game pixel a 2 x 2
// block: both at least 33 dB, the first (nearly lossless) within 16 in every channel.
function pictures(file) {
  const both = decode(['-i', file, '-vf', 'select=eq(n\\,0)+eq(n\\,375)', '-vsync', '0',
                       '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
  const size = 1280 * 960 * 3;
  for (const [n, tick] of [[0, 1], [1, 1501]]) {
    const game = rgb(path.join(process.env.GAME, `tick${tick}.png`));
    const clip = both.subarray(n * size, (n + 1) * size);
    let worst = 0, squares = 0;
    for (let y = 0; y < 960; ++y)
      for (let x = 0; x < 1280; ++x)
        for (let c = 0; c < 3; ++c) {
          const d = clip[(y * 1280 + x) * 3 + c] - game[((y >> 1) * 640 + (x >> 1)) * 3 + c];
          worst = Math.max(worst, Math.abs(d));
          squares += d * d;
        }
    const psnr = 10 * Math.log10(255 * 255 / (squares / size));
    const ok = both.length === 2 * size && game.length === 640 * 480 * 3 &&
      psnr >= 33 && (n > 0 || worst <= 16);
    check(ok, `picture ${n * 375} is the game's frame at tick ${tick}, doubled (largest error ${worst}, ${psnr.toFixed(1)} dB)`);
  }
}

// The sound against the desktop's mix of the same flight at 48 kHz: its loudness every 20 ms
// within 2 dB where either is heard (Opus is lossy), and in step to within a picture.
function soundAgainstGame(file) {
  const mono = (buffer) => {
    const s = new Int16Array(buffer.buffer, buffer.byteOffset, buffer.length >> 1);
    const m = new Float64Array(s.length >> 1);
    for (let i = 0; i < m.length; ++i) m[i] = (s[2 * i] + s[2 * i + 1]) / 2;
    return m;
  };
  const wav = fs.readFileSync(path.join(process.env.GAME, 'sound.wav'));
  const at = wav.indexOf('data');
  const game = mono(wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4)));
  const clip = mono(decode(['-i', file, '-vn', '-f', 's16le', '-ac', '2', '-ar', '48000', '-']));
  const envelope = (x, w) => {
    const e = [];
    for (let i = 0; i + w <= x.length; i += w) {
      let sum = 0;
      for (let j = i; j < i + w; ++j) sum += x[j] * x[j];
      e.push(Math.sqrt(sum / w));
    }
    return e;
  };
  // The lag, in milliseconds, at which the two envelopes match best.
  const ga = envelope(game, 48), ca = envelope(clip, 48);
  let lag = 0, best = -1;
  for (let l = -40; l <= 40; ++l) {
    let sum = 0;
    for (let i = 100; i < Math.min(ga.length, ca.length) - 100; ++i) sum += ga[i] * (ca[i + l] || 0);
    if (sum > best) { best = sum; lag = l; }
  }
  const dB = (v) => 20 * Math.log10(Math.max(v, 1) / 32768);
  const g = envelope(game, 960), c = envelope(clip, 960);
  let heard = 0, worst = 0;
  for (let i = 0; i < g.length; ++i) {
    if (dB(g[i]) < -40 && dB(c[i] || 0) < -40) continue;
    ++heard;
    worst = Math.max(worst, Math.abs(dB(g[i]) - dB(c[i] || 0)));
  }
  check(clip.length >= game.length && clip.length - game.length < 960,
        `the sound lasts as the pictures do (${clip.length} frames, the game's ${game.length})`);
  check(heard > g.length / 4 && worst <= 2 && Math.abs(lag) <= 20,
        `the sound is the game's: ${heard} of ${g.length} stretches of 20 ms heard, loudness within ${worst.toFixed(2)} dB, ${lag} ms apart`);
}

// The sound's first and last moment against the pictures', as a player times them: the decoded
// audio frames' times and lengths, the video frames' times, 20 ms each. Within a millisecond
// (times are written in milliseconds), the encoder's delay skipped and its padding dropped.
function inStep(file, what) {
  const times = (stream) => JSON.parse(childProcess.execFileSync('ffprobe', ['-v', 'error', '-select_streams', stream,
    '-show_frames', '-show_entries', 'frame=pts_time,nb_samples', '-of', 'json', file], {maxBuffer: 1 << 26}).toString()).frames;
  const audio = times('a'), video = times('v');
  const samples = audio.reduce((n, f) => n + Number(f.nb_samples), 0);
  const soundStart = Number(audio[0].pts_time), last = audio[audio.length - 1];
  const soundEnd = Number(last.pts_time) + Number(last.nb_samples) / 48000;
  const pictureStart = Number(video[0].pts_time), pictureEnd = Number(video[video.length - 1].pts_time) + 0.02;
  check(Math.abs(soundStart - pictureStart) <= 0.001 && Math.abs(soundEnd - pictureEnd) <= 0.001 &&
        samples === video.length * 960,
        `${what}: the sound starts and ends with the pictures (sound ${soundStart.toFixed(4)} to ${soundEnd.toFixed(4)} s, ` +
        `${samples} frames at 48 kHz; pictures ${pictureStart.toFixed(4)} to ${pictureEnd.toFixed(4)} s, ${video.length})`);
}

async function made(browser) {
  console.log('-- the golden flight made a clip');
  const {page, asked} = await watching(browser);
  check(!asked.some((u) => /muxer|clip\.js/.test(u)), 'the clip\'s code and muxer are not loaded before the click');
  const ticksBefore = await page.evaluate(() => window.volantisPage.ticks);
  const started = Date.now();
  check(await clipAs(page, '#clip', 'webm'), 'a click on Clip offers WebM and MP4');
  const progress = await until(page, () => { const c = window.volantisPage.clip; return c && c.done > 0 && document.getElementById('clip').textContent; }, 60);
  check(/^\d+ %$/.test(progress || ''), `the button shows how far the clip is ("${progress}")`);
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 300);
  const seconds = (Date.now() - started) / 1000;
  const ticksAfter = await page.evaluate(() => window.volantisPage.ticks);
  check(state && state.state === 'made', `the clip is made (${JSON.stringify(state)}) in ${seconds.toFixed(1)} s`);
  check(!asked.some((u) => /muxer/.test(u)), 'no muxer is loaded for it: the program muxes the WebM');
  // The page's own game ran on meanwhile: 200 ticks a second, as good as a third of them.
  check(ticksAfter - ticksBefore > seconds * 60, `the game went on meanwhile (${ticksAfter - ticksBefore} ticks in ${seconds.toFixed(1)} s)`);
  await until(page, () => true, 1);
  let names = [];
  for (let i = 0; i < 100 && names.length === 0; ++i, await sleep(100)) names = downloads();
  check(names.length === 1 && /\.webm$/.test(names[0]), `the clip is downloaded as a WebM file (${names})`);
  if (names.length !== 1) return page.close();
  const file = path.join(process.env.DOWNLOADS, names[0]);
  const bytes = fs.statSync(file).size;
  check(bytes === state.bytes && bytes > 100000 && bytes <= 9500000, `its size is the clip's, under 9.5 MB (${bytes} bytes)`);
  const info = probe(file);
  const video = (info.streams || []).find((s) => s.codec_type === 'video') || {};
  check(/webm/.test(info.format.format_name) && video.codec_name === 'vp9', `ffprobe reads VP9 in WebM (${info.format.format_name}, ${video.codec_name})`);
  check(video.width === 1280 && video.height === 960, `1280 x 960 (${video.width} x ${video.height})`);
  check(Number(video.nb_read_frames) === frames && state.frames === frames, `${frames} frames, every fourth of ${ticks} ticks (${video.nb_read_frames} read back)`);
  check(video.r_frame_rate === '50/1' && Math.abs(Number(info.format.duration) - frames / 50) < 0.05,
        `50 frames a second, ${(frames / 50).toFixed(2)} s (${video.r_frame_rate}, ${info.format.duration} s)`);
  const sound = (info.streams || []).find((s) => s.codec_type === 'audio') || {};
  check(sound.codec_name === 'opus' && Number(sound.sample_rate) === 48000 && Number(sound.channels) === 2,
        `its sound is Opus, 48 kHz stereo (${sound.codec_name}, ${sound.sample_rate}, ${sound.channels})`);
  pictures(file);
  soundAgainstGame(file);
  inStep(file, 'the WebM');
  if (process.env.CLIP_KEEP) fs.copyFileSync(file, process.env.CLIP_KEEP);
  fs.unlinkSync(file);
  return page.close();
}

// Shift+click: an MP4 with H.264, where the browser encodes it (Debian's Chromium does).
async function mp4(browser) {
  console.log('-- the same clip as MP4');
  const {page} = await watching(browser);
  await page.keyboard.down('Shift');
  await page.click('#clip');
  await page.keyboard.up('Shift');
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 300);
  check(state && state.state === 'made' && state.format === 'mp4', `a Shift+click makes an MP4 (${JSON.stringify(state)})`);
  let names = [];
  for (let i = 0; i < 100 && names.length === 0; ++i, await sleep(100)) names = downloads();
  check(names.length === 1 && /\.mp4$/.test(names[0]), `it is downloaded as an MP4 file (${names})`);
  if (names.length === 1) {
    const file = path.join(process.env.DOWNLOADS, names[0]);
    const info = probe(file);
    const video = (info.streams || []).find((s) => s.codec_type === 'video') || {};
    const sound = (info.streams || []).find((s) => s.codec_type === 'audio') || {};
    check(/mp4/.test(info.format.format_name) && video.codec_name === 'h264' && video.width === 1280 &&
          Number(video.nb_read_frames) === frames && sound.codec_name === 'opus',
          `ffprobe reads H.264 1280 x 960 in MP4, ${frames} frames, with Opus (${video.codec_name} ${video.width} x ${video.height}, ${video.nb_read_frames}, ${sound.codec_name})`);
    inStep(file, 'the MP4');
    soundAgainstGame(file);
    fs.unlinkSync(file);
  }
  return page.close();
}

// The Clip by touch on phones, the toolbar's while flying and the timeline's while the golden
// flight is watched: a tap offers WebM and MP4, in view, finger-sized, over no other control nor
// the picture's middle, each hit where it shows; a tap elsewhere closes the offer, and a tap on
// MP4 makes the H.264 clip.
async function phones(browser) {
  console.log('-- the clip by touch on phones');
  for (const [width, height] of [[390, 844], [844, 390], [568, 320]]) {
    const viewport = {width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
    for (const opener of ['#clip', '#timeline-clip']) {
      const what = `phone ${width}x${height}, ${opener === '#clip' ? 'the toolbar\'s Clip, flying' : 'the timeline\'s Clip'}`;
      const {page, cdp} = await watching(browser, null, opener === '#clip' ? '?fly' : null, viewport);
      let wanted = frames;
      if (opener === '#clip') {
        await sleep(1500);
      } else {
        await until(page, () => window.volantisPage.timeline && window.volantisPage.timeline.watching, 30);
        await page.evaluate(() => { window.volantisPage.timelineDo('pause'); window.volantisPage.timelineDo('goto 1'); });
      }
      await sleep(300);
      await tap(cdp, await centreOf(page, opener));
      if (!check(await until(page, () => window.volantisPage.clipChoice, 30), `${what}: a tap offers a choice`)) {
        await page.close();
        continue;
      }
      const fit = await page.evaluate(() => {
        const rect = (e) => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
        const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        const box = document.getElementById('clip-choice');
        const b = rect(box);
        const others = Array.from(document.querySelectorAll('button, input, select'))
          .filter((e) => !box.contains(e)).map((e) => ({name: e.id || e.getAttribute('aria-label') || e.textContent, ...rect(e)}))
          .filter((r) => r.w > 0 && r.h > 0);
        const p = rect(document.getElementById('canvas'));
        const choices = Array.from(box.querySelectorAll('button')).map((e) => {
          const r = rect(e);
          const at = document.elementFromPoint(r.x + r.w / 2, r.y + r.h / 2);
          return {text: e.textContent, w: Math.round(r.w), h: Math.round(r.h), hit: at === e};
        });
        return {box: b, choices, controls: others.length,
                inView: b.x >= 0 && b.y >= 0 && b.x + b.w <= innerWidth && b.y + b.h <= innerHeight,
                covers: others.filter((o) => meets(o, b)).map((o) => o.name),
                overMiddle: meets(b, {x: p.x + p.w / 4, y: p.y + p.h / 4, w: p.w / 2, h: p.h / 2})};
      });
      check(fit.choices.map((c) => c.text).join(' ') === 'WebM MP4' && fit.inView &&
            fit.choices.every((c) => c.w >= 48 && c.h >= 48 && c.hit) &&
            fit.controls >= 10 && fit.covers.length === 0 && !fit.overMiddle,
            `${what}: the choice is in view, finger-sized, over none of the ${fit.controls} other controls nor the picture's middle (${JSON.stringify(fit)})`);
      if (width === 390) {
        await tap(cdp, {x: width / 2, y: 10});
        const closed = await until(page, () => !window.volantisPage.clipChoice && !document.getElementById('clip-choice'), 5);
        await tap(cdp, await centreOf(page, opener));
        const again = await until(page, () => window.volantisPage.clipChoice, 30);
        check(closed && again && !(await clipState(page)).state, `${what}: a tap elsewhere closes the choice, making nothing; a tap on Clip offers it again`);
      }
      await tap(cdp, await centreOf(page, '#clip-mp4'));
      const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 300);
      if (opener === '#clip') wanted = state && state.frames > 50 ? state.frames : -1;
      check(state && state.state === 'made' && state.format === 'mp4', `${what}: a tap on MP4 makes an MP4 (${JSON.stringify(state)})`);
      let names = [];
      for (let i = 0; i < 100 && names.length === 0; ++i, await sleep(100)) names = downloads();
      if (check(names.length === 1 && /\.mp4$/.test(names[0]), `${what}: it is downloaded as an MP4 file (${names})`)) {
        const file = path.join(process.env.DOWNLOADS, names[0]);
        const info = probe(file);
        const video = (info.streams || []).find((st) => st.codec_type === 'video') || {};
        check(/mp4/.test(info.format.format_name) && video.codec_name === 'h264' && video.width === 1280 &&
              video.height === 960 && Number(video.nb_read_frames) === wanted && fs.statSync(file).size === state.bytes,
              `${what}: ffprobe reads ${wanted} H.264 frames, 1280 x 960, in MP4 of the clip's size (${video.codec_name} ${video.width} x ${video.height}, ${video.nb_read_frames}, ${fs.statSync(file).size} bytes)`);
      }
      for (const name of downloads()) fs.unlinkSync(path.join(process.env.DOWNLOADS, name));
      await page.close();
    }
  }
}

// Where the browser encodes no H.264, there is nothing to choose: a tap makes the WebM at once.
async function onlyWebm(browser) {
  console.log('-- a browser without H.264');
  const {page, cdp} = await watching(browser, () => {
    const asked = VideoEncoder.isConfigSupported.bind(VideoEncoder);
    VideoEncoder.isConfigSupported = (c) => /^avc/.test(c.codec) ?
      Promise.resolve({supported: false, config: c}) : asked(c);
  }, '?fly', {width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  await sleep(1000);
  await tap(cdp, await centreOf(page, '#clip'));
  const begun = await until(page, () => { const c = window.volantisPage.clip; return c && c.state; }, 30);
  const offered = await page.evaluate(() => Boolean(window.volantisPage.clipChoice || document.getElementById('clip-choice')));
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 60);
  check(begun && !offered && state && state.state === 'made' && state.format === 'webm',
        `a tap makes the WebM at once, offering nothing (${JSON.stringify(state)})`);
  for (const name of downloads()) fs.unlinkSync(path.join(process.env.DOWNLOADS, name));
  return page.close();
}

// A link's flight is clipped whole from the start; after a damaged link, refused, the flight
// flown instead.
async function links(browser) {
  console.log('-- a link\'s flight, and a flight flown after a damaged link');
  const link = process.env.GOLDEN_LINK;
  const damaged = link.slice(0, -3) + (link.slice(-3, -2) === 'A' ? 'B' : 'A') + link.slice(-2);
  for (const [what, address, wanted] of [['the golden link', link, frames], ['a damaged link', damaged, 0]]) {
    const {page} = await watching(browser, null, address);
    const refused = await page.evaluate(() => window.volantisPage.linkRefused || '');
    if (!wanted) await sleep(1000);
    await clipAs(page, '#clip', 'webm');
    const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 300);
    const ticks = await page.evaluate(() => window.volantisPage.ticks);
    const ok = state && state.state === 'made' &&
      (wanted ? state.frames === wanted && !refused : refused && state.frames > 20 && state.frames <= ticks / 4 + 2);
    check(ok, `${what}: the clip is made of ${wanted ? 'its whole flight' : 'the flight flown'} (${JSON.stringify(state)}${refused ? ', the link refused: ' + refused : ''})`);
    for (const name of downloads()) fs.unlinkSync(path.join(process.env.DOWNLOADS, name));
    await page.close();
  }
}

// The timeline's Clip: the stretch from the moment shown to the flight's end.
async function stretch(browser) {
  console.log('-- the timeline\'s clip of this stretch');
  const {page} = await watching(browser);
  const shown = await until(page, () => { const t = window.volantisPage.timeline; return t && t.watching && t; }, 60);
  check(shown && await page.$eval('#timeline-clip', (b) => !b.closest('[hidden]')),
        `the timeline offers a clip while the flight is watched (${JSON.stringify(shown)})`);
  const from = 1001;
  const at = await page.evaluate((tick) => {
    window.volantisPage.timelineDo('pause');
    return window.volantisPage.timelineDo('goto ' + tick);
  }, from);
  await clipAs(page, '#timeline-clip', 'webm');
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 300);
  const wanted = Math.floor((at.last - from) / 4) + 1;
  check(at.tick === from && state && state.state === 'made' && state.frames === wanted,
        `a clip from tick ${from} to the last, ${at.last}: ${wanted} frames (${JSON.stringify(state)})`);
  let names = downloads();
  for (let i = 0; i < 100 && names.length === 0; ++i, await sleep(100)) names = downloads();
  if (names.length === 1) {
    const video = probe(path.join(process.env.DOWNLOADS, names[0])).streams.find((st) => st.codec_type === 'video');
    check(Number(video.nb_read_frames) === wanted, `the file holds those ${wanted} frames (${video.nb_read_frames})`);
  } else {
    check(false, `one clip is downloaded (${names})`);
  }
  for (const name of downloads()) fs.unlinkSync(path.join(process.env.DOWNLOADS, name));
  await page.close();
}

async function stopped(browser) {
  console.log('-- a clip stopped half-way');
  const {page} = await watching(browser);
  await clipAs(page, '#clip', 'webm');
  const done = await until(page, () => { const c = window.volantisPage.clip; return c && c.done >= 40 && c.done; }, 60);
  await page.click('#clip');
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 30);
  check(done && state && state.state === 'stopped', `a second click stops the clip (at picture ${done}: ${JSON.stringify(state)})`);
  const label = await page.$eval('#clip', (b) => b.textContent);
  check(label === 'Clip', `the button is the Clip button again ("${label}")`);
  // Nothing goes on and nothing is left: the program holds no clip, nothing is downloaded.
  const step = await page.evaluate(() => window.Module.ccall('volantis_page_ask', 'string', ['string', 'string'], ['clip-step', '']));
  await sleep(2000);
  check(step.startsWith('failed') && downloads().length === 0, `the program holds no clip ("${step.split('\n').join(' ')}"), no file is written (${downloads()})`);
  const told = await page.$eval('#notice', (n) => n.textContent);
  check(/stopped/.test(told), `the page says so ("${told}")`);
  return page.close();
}

async function noWebCodecs(browser) {
  console.log('-- a browser without WebCodecs');
  const {page, asked} = await watching(browser, () => { delete window.VideoEncoder; delete window.VideoFrame; });
  await page.click('#clip');
  const state = await until(page, () => { const c = window.volantisPage.clip; return c && c.state !== 'making' && c; }, 30);
  const told = await page.$eval('#notice', (n) => n.textContent);
  check(state && state.state === 'missing' && /WebCodecs/.test(told), `the Clip button says why ("${told}")`);
  check(!asked.some((u) => /muxer/.test(u)) && await page.evaluate(() => window.volantisPage.state) === 'running',
        'no muxer is loaded and the game goes on');
  return page.close();
}

run('clip test', async () => {
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    await made(browser);
    await mp4(browser);
    await phones(browser);
    await onlyWebm(browser);
    await links(browser);
    await stretch(browser);
    await stopped(browser);
    await noWebCodecs(browser);
  } finally {
    await browser.close();
  }
});
