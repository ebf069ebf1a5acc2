'use strict';
// Driven by bench/page_clip_time.sh: each flight watched in the page and made a clip by its Clip
// button, WebM and MP4, the best of ROUNDS rounds, as the page times it (page.clip.milliseconds:
// from the click's work to the file, the muxer's load included).
const fs = require('fs');
const {launch, sleep} = require('../tests/web/harness.cjs');
const [base, ...flights] = process.argv.slice(2);
const rounds = Number(process.env.ROUNDS);

async function clip(browser, flight, format) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  await page.goto(base + '/index.html');
  await page.evaluate((f) => sessionStorage.setItem('volantis-watch', f), flight);
  await page.goto(base + '/index.html?watch=1');
  // The clip is made, not kept.
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'deny'});
  await page.waitForFunction(() => window.volantisPage.state === 'ready', {timeout: 120000});
  await page.click('#start-button');
  await page.waitForFunction(() => window.volantisPage.state === 'running', {timeout: 60000});
  await sleep(500);
  await page.click('#clip');
  await page.waitForFunction(() => window.volantisPage.clipChoice, {timeout: 30000});
  await page.click('#clip-' + format);
  await page.waitForFunction(() => window.volantisPage.clip && window.volantisPage.clip.state !== 'making',
                             {timeout: 600000, polling: 100});
  const made = await page.evaluate(() => window.volantisPage.clip);
  await page.close();
  if (made.state !== 'made') throw new Error(JSON.stringify(made));
  return made;
}

(async () => {
  const browser = await launch();
  console.log(`| flight | length | format | cores | clip seconds (best of ${rounds}) | size (bytes) |`);
  console.log('|---|---|---|---|---|---|');
  try {
    for (const named of flights) {
      const [name, file] = named.split('=');
      const flight = fs.readFileSync(file, 'utf8');
      for (const format of ['webm', 'mp4']) {
        let best = null;
        for (let i = 0; i < rounds; ++i) {
          const made = await clip(browser, flight, format);
          if (!best || made.milliseconds < best.milliseconds) best = made;
        }
        console.log(`| ${name} | ${(best.frames / 50).toFixed(0)} s | ${format} | ${process.env.CORES} | ` +
                    `${(best.milliseconds / 1000).toFixed(1)} | ${best.bytes} |`);
      }
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.log('page clip bench: ' + (e && e.stack || e));
  process.exit(1);
});
