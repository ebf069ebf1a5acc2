'use strict';
// What the page's browser tests share: a check line and its tally, waiting, Chromium started as
// the tests want it, and a run's end: the exit code says whether every check held, and a run that
// checked nothing fails.
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const failures = [];
let checks = 0;
function check(ok, what) {
  checks += 1;
  console.log((ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Headless Chromium on a profile folder of its own (a fresh one below PROFILE: no worker or
// storage of an earlier browser), with nothing of its own on the network.
function launch(extra = []) {
  fs.mkdirSync(process.env.PROFILE, {recursive: true});
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(process.env.PROFILE, 'chromium-')),
    // Chromium refuses to start as root with its sandbox; players' browsers keep theirs.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic',
           '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', ...extra],
  });
}

// Runs a test's body and ends the process: 0 when every check held, 1 when one failed, none ran
// or the body threw.
function run(name, body) {
  body().then(() => {
    if (failures.length || !checks) {
      console.log(`${name}: ${failures.length ? `${failures.length} check(s) failed` : 'nothing was checked'}`);
      process.exit(1);
    }
    console.log(`${name}: all checks passed`);
  }, (e) => {
    console.log(`${name}: ` + (e && e.stack || e));
    process.exit(1);
  });
}

module.exports = {check, failures, sleep, launch, run};
