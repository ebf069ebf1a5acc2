// The touch controls: each stands for one of the game's keys, held while a finger is on it.
'use strict';
import {useTouch} from './devices.js?build=@BUILD@';
import {canvas, page, program} from './page.js?build=@BUILD@';

// The page's own buttons, fields and boxes take touches as taps, clicks and selections, as
// everywhere: every control but the flight's (toolbar, link box, timeline, kept flights, and
// whatever comes next), and the panels that hold text.
const ownedByPage = (target) => target.closest &&
  (target.closest('button, input, select, textarea, a[href], label') && !target.closest('[data-action]') ||
   target.closest('#linkbox, #errorbox, #start, #message, #kept'));

// The controls under every finger are held, each as the key it stands for (the game tells
// which): fingers may slide from one control to the next, and several may be held at once. A
// mouse button or a key (Space or Enter on the focused control) holds one as a finger does.
let held = new Set();
let fingers = new Set();
const others = new Set();
function press(action, down) {
  const code = page.controls[action];
  const button = document.querySelector('[data-action="' + action + '"]');
  if (button) button.classList.toggle('held', down);
  const m = program();
  if (code && m && m._volantis_page_key) m._volantis_page_key(code, down ? 1 : 0);
}
function holdNow() {
  const now = new Set([...fingers, ...others]);
  held.forEach(function (a) { if (!now.has(a)) press(a, false); });
  now.forEach(function (a) { if (!held.has(a)) press(a, true); });
  held = now;
}
function touched(e) {
  useTouch();
  fingers = new Set();
  for (const t of Array.from(e.touches)) {
    const at = document.elementFromPoint(t.clientX, t.clientY);
    const control = at && at.closest ? at.closest('[data-action]') : null;
    if (control) fingers.add(control.dataset.action);
  }
  holdNow();
  // While playing nothing else of the page scrolls, zooms, selects or opens a menu by touch.
  if (page.state === 'running' && e.cancelable && !ownedByPage(e.target)) {
    e.preventDefault();
    if (e.type === 'touchstart') canvas.focus();
  }
}

export function offerTouch() {
  document.addEventListener('contextmenu', function (e) {
    if (page.touch && page.state === 'running' && !ownedByPage(e.target)) e.preventDefault();
  });
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    document.addEventListener(type, touched, {passive: false});
  });
  page.control = function (action, code) { page.controls[action] = code; };
  document.querySelectorAll('[data-action]').forEach(function (control) {
    const action = control.dataset.action;
    const letGo = function () {
      others.delete(action);
      holdNow();
    };
    control.addEventListener('pointerdown', function (e) {
      if (e.pointerType === 'touch' || e.button !== 0) return;
      // The game keeps the focus (and so its keys) while the mouse holds a control.
      e.preventDefault();
      control.setPointerCapture(e.pointerId);
      others.add(action);
      holdNow();
    });
    control.addEventListener('pointerup', function (e) { if (e.pointerType !== 'touch') letGo(); });
    control.addEventListener('pointercancel', letGo);
    control.addEventListener('lostpointercapture', letGo);
    control.addEventListener('keydown', function (e) {
      if (e.key !== ' ' && e.key !== 'Enter') return;
      e.preventDefault();
      if (e.repeat) return;
      others.add(action);
      holdNow();
    });
    control.addEventListener('keyup', function (e) {
      if (e.key === ' ' || e.key === 'Enter') letGo();
    });
    control.addEventListener('blur', letGo);
  });
}
