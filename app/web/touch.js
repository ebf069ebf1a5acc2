// The touch controls: each stands for one of the game's keys, held while a finger is on it.
'use strict';
import {useTouch} from './devices.js?build=@BUILD@';
import {canvas, page, program} from './page.js?build=@BUILD@';

// The page's own buttons and boxes take touches as taps, clicks and selections, as everywhere.
const ownedByPage = (target) => target.closest &&
  target.closest('#toolbar, #linkbox, #errorbox, #fullscreen, #start, #message');

// The controls under every finger are held, each as the key it stands for (the game tells
// which): fingers may slide from one control to the next, and several may be held at once.
let held = new Set();
function touched(e) {
  useTouch();
  const now = new Set();
  for (const t of Array.from(e.touches)) {
    const at = document.elementFromPoint(t.clientX, t.clientY);
    const control = at && at.closest ? at.closest('[data-action]') : null;
    if (control) now.add(control.dataset.action);
  }
  const press = function (action, down) {
    const code = page.controls[action];
    const button = document.querySelector('[data-action="' + action + '"]');
    if (button) button.classList.toggle('held', down);
    const m = program();
    if (code && m && m._volantis_page_key) m._volantis_page_key(code, down ? 1 : 0);
  };
  held.forEach(function (a) { if (!now.has(a)) press(a, false); });
  now.forEach(function (a) { if (!held.has(a)) press(a, true); });
  held = now;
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
}
