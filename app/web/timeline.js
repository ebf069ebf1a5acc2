// The timeline of a flight watched in the page (a link, a file opened, the player's own flight
// once it ended): where it stands and how long it is, in seconds and ticks; play and pause; a
// tick back and on; slower and faster; any moment by its slider (a real range input: mouse,
// touch and keys); and flying on from here. The program does the work (run/Timeline.h), the bar
// asks it where the flight stands each frame. The bar lies over the page, never on the picture's
// pixels.
'use strict';
import {ask, canvas, ofThisBuild, page, stage} from './page.js?build=@BUILD@';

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
function show(state) {
  page.timeline = state;
  bar.hidden = !state || !state.watching;
  if (bar.hidden) return;
  slider.max = String(state.last);
  if (!dragging) slider.value = String(state.tick);
  const text = `${shown(state.tick)} of ${shown(state.last)} s, tick ${state.tick} of ${state.last}`;
  slider.setAttribute('aria-valuetext', text);
  timeText.textContent = text;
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

function button(text, label, what) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.setAttribute('aria-label', label);
  b.title = label;
  b.addEventListener('click', function () { act(what()); });
  bar.appendChild(b);
  return b;
}

export function offerTimeline() {
  const style = document.createElement('style');
  style.textContent =
    '#timeline { position: absolute; left: 0; right: 0; bottom: 0; display: flex; gap: 6px;' +
    ' align-items: center; box-sizing: border-box; padding: 4px 8px; z-index: 1;' +
    ' background: rgba(16, 20, 24, 0.85); font: 14px sans-serif; touch-action: manipulation; }' +
    '#timeline button, #timeline select { min-width: 44px; min-height: 44px; font: inherit;' +
    ' color: #e8e8e8; background: rgba(40, 56, 72, 0.9); border: 1px solid #3a4a5a;' +
    ' border-radius: 4px; }' +
    '#timeline input { flex: 1; min-width: 80px; height: 44px; }' +
    '#timeline span { white-space: nowrap; font-variant-numeric: tabular-nums; }';
  document.head.appendChild(style);
  bar = document.createElement('div');
  bar.id = 'timeline';
  bar.hidden = true;
  bar.setAttribute('role', 'group');
  bar.setAttribute('aria-label', 'Timeline of the flight watched');
  button('\u23EE', 'One tick back', () => 'back');
  playButton = button('Pause', 'Play or pause', () => 'pause');
  button('\u23ED', 'One tick on', () => 'forward');
  slider = document.createElement('input');
  slider.type = 'range';
  slider.id = 'timeline-slider';
  slider.min = '0';
  slider.step = '1';
  slider.setAttribute('aria-label', 'The moment of the flight');
  slider.addEventListener('input', function () { act('goto ' + slider.value); });
  slider.addEventListener('pointerdown', function () { dragging = true; });
  addEventListener('pointerup', function () { dragging = false; });
  bar.appendChild(slider);
  timeText = document.createElement('span');
  bar.appendChild(timeText);
  speedSelect = document.createElement('select');
  speedSelect.setAttribute('aria-label', 'Speed');
  speeds.forEach(function (name, i) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = name + '\u00D7';
    speedSelect.appendChild(option);
  });
  speedSelect.addEventListener('change', function () { act('speed ' + speedSelect.value); });
  bar.appendChild(speedSelect);
  button('Fly from here', 'Take the controls and fly on from this moment', () => 'fly-on')
    .addEventListener('click', function () { canvas.focus(); });
  // This stretch as a clip: from the moment shown on, to the end or the longest clip. Its code
  // is loaded at the first click, as the toolbar's Clip button's is.
  const clip = document.createElement('button');
  clip.type = 'button';
  clip.id = 'timeline-clip';
  clip.textContent = 'Clip';
  clip.title = 'Make a clip of the flight from this moment on';
  clip.setAttribute('aria-label', clip.title);
  clip.addEventListener('click', function (e) {
    const t = page.timeline;
    if (!t) return;
    const from = Math.max(1, t.tick);
    const stretch = {from: from, to: Math.min(t.last, from + MaxClipTicks - 1)};
    import(ofThisBuild('./clip.js')).then(function (m) { m.clickClip(clip, e, stretch); });
  });
  bar.appendChild(clip);
  stage.appendChild(bar);
  page.timelineDo = act;
  (function follow() {
    if (page.state === 'running') show(parse(ask('timeline', '')));
    else if (bar) bar.hidden = true;
    requestAnimationFrame(follow);
  })();
}
