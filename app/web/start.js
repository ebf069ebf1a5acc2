// The page's start: it loads the program, offers the start screen and runs the game from it.
// The other rooms of the page are set up from here, in this order.
'use strict';
import {followDevices, onDeviceChange, onPadPress} from './devices.js?build=@BUILD@';
import {nameFlightLimit, offerFiles} from './files.js?build=@BUILD@';
import {offerFullscreen} from './fullscreen.js?build=@BUILD@';
import {fit, keepFitted} from './layout.js?build=@BUILD@';
import {offerLinks} from './linkbox.js?build=@BUILD@';
import {keepOffline} from './offline.js?build=@BUILD@';
import {answer, ask, canvas, fail, hideMessage, ofThisBuild, page, params, show, start,
        toolbar} from './page.js?build=@BUILD@';
import {loadProgram} from './loading.js?build=@BUILD@';
import {checkSound, countSound} from './sound.js?build=@BUILD@';
import {offerToolbar} from './toolbar.js?build=@BUILD@';
import {offerKept} from './kept.js?build=@BUILD@';
import {offerTimeline} from './timeline.js?build=@BUILD@';
import {offerTouch} from './touch.js?build=@BUILD@';

const errorbox = document.getElementById('errorbox');

// ?input=FILE&ticks=N replays an input script from this folder (volantis-replay's format).
// ?trace=1 records the game's trace, one row per tick, in volantisPage.records.trace.
const args = params.get('trace') === '1' ? ['--trace'] : [];
const input = params.get('input');
// ?watch=1 shows the flight the toolbar opened (kept for this tab), then the viewer flies on.
const watched = params.get('watch') === '1' ? sessionStorage.getItem('volantis-watch') : null;

function inputReady() {
  if (params.get('watch') === '1') {
    if (watched === null) return Promise.reject(new Error('there is no flight to watch'));
    args.push('--play', '/input/watched.input');
    return Promise.resolve({name: 'watched.input', data: new TextEncoder().encode(watched)});
  }
  if (input === null) return Promise.resolve();
  if (!/^[A-Za-z0-9._-]+$/.test(input) || input.startsWith('.'))
    return Promise.reject(new Error('the input script must be a file name in this folder'));
  return fetch(input).then(function (r) {
    if (!r.ok) throw new Error('cannot read ' + input + ' (' + r.status + ')');
    return r.arrayBuffer();
  }).then(function (data) {
    args.push('--input', '/input/' + input, '--ticks', params.get('ticks') || '');
    return {name: input, data: new Uint8Array(data)};
  });
}

// #flight=CODE: a shared flight, told on the start overlay before the click and played after
// it as a saved one is watched (a damaged link is told and the page offers a normal start);
// with ?ticks=N it is replayed as ?input= replays a script.
const sharedLink = watched === null && input === null && location.hash.startsWith('#flight=')
  ? location.hash : null;
// #flight=CODE&t=SECONDS opens the flight at that moment; the moment is not part of the code.
const momentAt = sharedLink === null ? -1 : sharedLink.indexOf('&t=');
function offerLink() {
  if (sharedLink === null) return;
  window.Module.FS.mkdir('/link');
  window.Module.FS.writeFile('/link/flight.link',
                             momentAt < 0 ? sharedLink : sharedLink.slice(0, momentAt));
  const told = answer(ask('flight-link', '/link/flight.link'));
  if (!told.ok) {
    page.linkRefused = told.text;
    const refused = start.querySelector('.refused');
    refused.textContent = 'This flight link cannot be played: ' + told.text + '.';
    refused.hidden = false;
    return;
  }
  page.linkTitle = told.text;
  start.querySelector('strong').textContent = told.text;
  if (params.get('ticks') !== null) {
    args.push('--input-link', '/link/flight.link', '--ticks', params.get('ticks'));
    return;
  }
  page.linkPlayed = true;
  args.push('--play-link', '/link/flight.link');
  if (momentAt < 0) return;
  const moment = answer(ask('flight-moment', '/link/flight.link\n' + sharedLink.slice(momentAt + 3)));
  if (moment.ok) {
    page.momentTick = Number(moment.text);
    args.push('--from', moment.text);
    return;
  }
  page.momentRefused = moment.text;
  const refused = start.querySelector('.refused');
  refused.textContent = 'The link\'s moment: ' + moment.text + '; the flight opens at its start.';
  refused.hidden = false;
}

// The start screen's words, for the device in hand.
const startText = document.getElementById('start-text');
function wordStart() {
  const how = page.pad ? 'press a button of the gamepad' : page.touch ? 'tap here' :
    'click or press Enter';
  const capital = how[0].toUpperCase() + how.slice(1);
  if (watched !== null)
    startText.textContent = 'A saved flight: ' + how + ' to watch it. At its end you fly on from there.';
  else if (page.linkPlayed)
    startText.textContent = capital + ' to watch it. At its end, or at any key, touch or button, ' +
      'you fly on from there.';
  else if (page.pad)
    startText.textContent = capital + ' to start. Turn with the stick or the d-pad, fire with the ' +
      'bottom button (A); the triggers change the speed.';
  else if (page.touch)
    startText.textContent = 'Tap here to start. Turn with \u21BA and \u21BB on the left; fire with ' +
      '\u2739, slower and faster with \u2212 and + on the right; the corner button gives full screen.';
  else
    startText.textContent = 'Click or press Enter to start. Fly with the arrow keys, fire with ' +
      'Space; Alt+Enter or F11 for full screen. Keys reach the game while it has the focus; click ' +
      'it to give it back.';
  page.startText = startText.textContent;
}

// What the program tells the page (platform/web/BrowserPage.cpp).
function hearProgram() {
  page.running = function () {
    page.state = 'running';
    toolbar.hidden = input !== null || args.includes('--input-link');
    page.firstFrame = performance.now();
    hideMessage();
    fit();
    canvas.focus();
    setTimeout(checkSound, 500);
  };
  page.ended = function (text) {
    page.state = 'ended';
    page.text = text;
    show('ended', 'Volantis: ' + text + '. Reload the page to fly again.');
    // The flight just flown is kept, and the kept ones are offered.
    page.keepThisFlight();
    if (input === null && !args.includes('--input-link')) page.showKept();
    fit();
  };
  page.failed = fail;
  page.recording = function () { return window.Module.recording(); };
  page.title = function (title) { if (title) document.title = title; };
  // The trace keeps its newest rows only (?tail=N of them, to a quarter more between trims):
  // an hour's flight would fill the page's memory. traceDropped counts the rows let go.
  const tail = Math.max(1, Math.floor(Number(params.get('tail'))) || 100000);
  page.records.traceDropped = 0;
  page.record = function (list, line) {
    const rows = page.records[list] = page.records[list] || [];
    rows.push(line);
    if (list === 'trace' && rows.length > tail + Math.ceil(tail / 4)) {
      page.records.traceDropped += rows.length - tail;
      rows.splice(0, rows.length - tail);
    }
  };
  page.tick = function (count) { page.ticks = Number(count); };
  page.errorBox = function (caption, text) {
    page.errors.push(text);
    errorbox.querySelector('.caption').textContent = caption;
    errorbox.querySelector('.text').textContent = text;
    errorbox.hidden = false;
    errorbox.querySelector('button').focus();
  };
  errorbox.querySelector('button').addEventListener('click', function () {
    errorbox.hidden = true;
    canvas.focus();
  });
}

// Sound may start only after a gesture: the game starts on the player's click, tap, key or
// pad button.
function startGame() {
  // Pressed while the program loads: it starts once it can.
  if (page.state === 'loading') page.startWanted = true;
  if (page.state !== 'ready') return;
  page.state = 'starting';
  page.startClicked = performance.now();
  start.hidden = true;
  canvas.focus();
  try {
    window.Module.callMain(args);
  } catch (e) {
    if (e !== 'unwind') fail(e && e.message ? e.message : String(e));
  }
}

function load() {
  addEventListener('error', function (e) { fail(e.message || 'a script error'); });
  addEventListener('unhandledrejection', function (e) { fail(String(e.reason)); });
  const ready = inputReady();
  ready.catch(function () {}); // told once the program is loaded
  const Module = window.Module = {
    canvas: canvas,
    volantisPage: page,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { fail(String(what || 'the program aborted')); },
    // The flight so far as an input script in --record's format.
    recording: function () { return Module.UTF8ToString(Module._volantis_page_recording()); },
    locateFile: ofThisBuild,
    onRuntimeInitialized: function () {
      ready.then(function (file) {
        if (file) {
          Module.FS.mkdir('/input');
          Module.FS.writeFile('/input/' + file.name, file.data);
        }
        offerLink();
        nameFlightLimit();
        wordStart();
        page.state = 'ready';
        hideMessage();
        start.hidden = false;
        const button = start.querySelector('button');
        button.removeAttribute('aria-disabled');
        // Kept in its place, unseen: the start screen does not move under the player's finger.
        document.getElementById('start-status').style.visibility = 'hidden';
        fit();
        button.focus();
        if (page.startWanted) startGame();
      }).catch(function (e) { fail(e.message); });
    },
  };
  start.addEventListener('click', startGame);
  // Enter or Space start it wherever the focus is, the picture included.
  document.addEventListener('keydown', function (e) {
    if (page.state === 'ready' && (e.key === 'Enter' || e.key === ' ') && !e.altKey) {
      e.preventDefault();
      startGame();
    }
  });
  onPadPress(startGame);
  wordStart();
  onDeviceChange(function () { if (page.state === 'loading' || page.state === 'ready') wordStart(); });
  loadProgram(Module);
}

keepOffline();
keepFitted();
followDevices();
offerTouch();
offerFullscreen();
fit();
if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  fail('Volantis cannot run here: this browser does not offer WebAssembly (or has it ' +
       'turned off). A current Firefox, Chrome, Safari or Edge runs it.', true);
} else {
  countSound();
  offerToolbar();
  offerFiles();
  offerLinks();
  offerTimeline();
  offerKept();
  hearProgram();
  load();
}
