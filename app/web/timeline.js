// The timeline of a flight watched in the page (a link, a file opened, the player's own flight
// once it ended): where it stands and how long it is, in seconds and ticks; play and pause; a
// tick back and on; slower and faster; any moment by its slider (a real range input: mouse,
// touch and keys); and flying on from here. The program does the work (run/Timeline.h), the bar
// asks it where the flight stands each frame. The bar has a band of the screen to itself, never
// on the picture or another control.
'use strict';
import {fit} from './layout.js?build=@BUILD@';
import {ask, canvas, ofThisBuild, page, pageButton, stage} from './page.js?build=@BUILD@';

const speeds = ['1/8', '1/4', '1/2', '1', '2', '4', '8'];
// The longest clip, in ticks (140 s of 5 ms ticks).
const MaxClipTicks = 28000;
let bar, slider, timeText, playButton, speedSelect, dragging = false;

// The seconds of the moment after a tick as a link writes them (a tick is 5 ms): "41.5".
export function momentSeconds(tick) {
  const ms = tick * 5;
  const rest = ms % 1000;
  return String(Math.floor(ms / 1000)) +
    (rest ? '.' + String(1000 + rest).slice(1).replace(/0+$/, '') : '');
}
// A flight's link with the moment it stands at now.
export function momentLink(link) {
  const t = page.timeline;
  return t && t.tick > 0 ? link + '&t=' + momentSeconds(t.tick) : link;
}

// The program's line: watching, tick, last tick, paused, speed's index and name, flown on from.
function parse(line) {
  const f = (line || '').split(' ');
  if (f.length < 7) return null;
  return {watching: f[0] === '1', tick: Number(f[1]), last: Number(f[2]), paused: f[3] === '1',
          speed: Number(f[4]), speedName: f[5], flownOnAt: Number(f[6])};
}

const shown = (tick) => (tick * 5 / 1000).toFixed(2);
const said = (tick, last) => `${shown(tick)} of ${shown(last)} s, tick ${tick} of ${last}`;
function show(state) {
  page.timeline = state;
  const watching = !!(state && state.watching && page.state === 'running');
  // The bar has a band of the screen to itself (layout.js): its coming and going, and a flight
  // of another length (the time's width), plan the screen anew.
  if (watching === bar.hidden || (watching && slider.max !== String(state.last))) {
    slider.max = String(watching ? state.last : 0);
    timeText.dataset.widest = watching ? said(state.last, state.last).replace(', ', '\n') : '';
    fit();
  }
  if (!watching) return;
  if (!dragging) slider.value = String(state.tick);
  const text = said(state.tick, state.last);
  slider.setAttribute('aria-valuetext', text);
  timeText.textContent = text.replace(', ', '\n');
  playButton.textContent = state.paused ? 'Play' : 'Pause';
  playButton.setAttribute('aria-pressed', String(state.paused));
  speedSelect.value = String(state.speed);
}

// One of the timeline's actions (goto TICK, back, forward, speed INDEX, pause, fly-on).
function act(what) {
  const started = performance.now();
  show(parse(ask('timeline-do', what)));
  page.timelineActed = performance.now() - started;
  return page.timeline;
}

function button(name, text, label, what) {
  const b = pageButton(text, function () { act(what); }, label);
  b.id = 'timeline-' + name;
  bar.appendChild(b);
  return b;
}

// Each part stands where layout.js puts it, in one row or more as the band's width allows.
export function offerTimeline() {
  const style = document.createElement('style');
  style.textContent =
    '#timeline { position: absolute; box-sizing: border-box; z-index: 1;' +
    ' background: rgba(16, 20, 24, 0.85); font: 14px sans-serif; touch-action: manipulation; }' +
    '#timeline > * { position: absolute; box-sizing: border-box; margin: 0; }' +
    '#timeline button, #timeline select { font: inherit; padding: 0 6px; white-space: nowrap;' +
    ' overflow: hidden; color: #e8e8e8; background: rgba(40, 56, 72, 0.9);' +
    ' border: 1px solid #3a4a5a; border-radius: 4px; }' +
    '#timeline svg { vertical-align: middle; }' +
    // Two lines, as the time's: the band is narrow on a phone.
    '#timeline #timeline-fly, #timeline-time { white-space: pre; line-height: 16px; }' +
    '#timeline-time { font-size: 12px; padding: 8px 0; font-variant-numeric: tabular-nums; }' +
    // The speed, rarely changed, as small as a finger: its list opens at a tap.
    '#timeline-speed { appearance: none; -webkit-appearance: none; text-align: center;' +
    ' text-align-last: center; }';
  document.head.appendChild(style);
  bar = document.createElement('div');
  bar.id = 'timeline';
  bar.hidden = true;
  bar.setAttribute('role', 'group');
  bar.setAttribute('aria-label', 'Timeline of the flight watched');
  // A tick back and on: a bar and a triangle, drawn (not every phone's fonts have the signs).
  const icon = (d) => '<svg viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">' +
    '<path fill="currentColor" d="' + d + '"/></svg>';
  button('back', '', 'One tick back', 'back').innerHTML = icon('M5 5h2v14H5zM19 5v14L8 12z');
  playButton = button('play', 'Pause', 'Play or pause', 'pause');
  playButton.dataset.widest = 'Pause';
  button('forward', '', 'One tick on', 'forward').innerHTML = icon('M17 5h2v14h-2zM5 5v14l11-7z');
  slider = document.createElement('input');
  slider.type = 'range';
  slider.id = 'timeline-slider';
  slider.min = '0';
  slider.max = '0';
  slider.step = '1';
  slider.setAttribute('aria-label', 'The moment of the flight');
  slider.addEventListener('input', function () { act('goto ' + slider.value); });
  slider.addEventListener('pointerdown', function () { dragging = true; });
  addEventListener('pointerup', function () { dragging = false; });
  bar.appendChild(slider);
  timeText = document.createElement('span');
  timeText.id = 'timeline-time';
  bar.appendChild(timeText);
  speedSelect = document.createElement('select');
  speedSelect.id = 'timeline-speed';
  speedSelect.setAttribute('aria-label', 'Speed');
  speeds.forEach(function (name, i) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = name + '\u00D7';
    speedSelect.appendChild(option);
  });
  speedSelect.addEventListener('change', function () { act('speed ' + speedSelect.value); });
  bar.appendChild(speedSelect);
  button('fly', 'Fly from\nhere', 'Take the controls and fly on from this moment', 'fly-on')
    .addEventListener('click', function () { canvas.focus(); });
  // This stretch as a clip: from the moment shown on, to the end or the longest clip. Its code
  // is loaded at the first click, as the toolbar's Clip button's is.
  const clip = pageButton('Clip', function (e) {
    const t = page.timeline;
    if (!t) return;
    const from = Math.max(1, t.tick);
    const stretch = {from: from, to: Math.min(t.last, from + MaxClipTicks - 1)};
    import(ofThisBuild('./clip.js')).then(function (m) { m.clickClip(clip, e, stretch); });
  }, 'Make a clip of the flight from this moment on');
  clip.id = 'timeline-clip';
  clip.dataset.widest = '100 %'; // its progress while a clip is made
  bar.appendChild(clip);
  stage.appendChild(bar);
  page.timelineDo = act;
  (function follow() {
    if (page.state === 'running') show(parse(ask('timeline', '')));
    else if (!bar.hidden) fit();
    requestAnimationFrame(follow);
  })();
}
