// Which device the player has in hand: touch (on the first touch, or at once where the pointer
// is a finger), keys at a desk, or a gamepad once one is seen. The touch controls step aside
// while keys or a pad fly the aircraft and come back at the next touch.
'use strict';
import {fit} from './layout.js?build=@BUILD@';
import {canvas, page} from './page.js?build=@BUILD@';

const told = [];
// Calls back at each change of the device in hand (the start screen words it).
export function onDeviceChange(callback) { told.push(callback); }
const tell = () => told.forEach((callback) => callback());
let padPressed = null;
// Calls back when a pad's button goes down (the start screen starts on it).
export function onPadPress(callback) { padPressed = callback; }

export function useTouch() {
  if (page.aside) {
    page.aside = false;
    fit();
  }
  if (page.touch) return;
  page.touch = true;
  document.body.classList.add('touch');
  fit();
  tell();
}
function stepAside() {
  if (!page.touch || page.aside || page.state !== 'running') return;
  page.aside = true;
  fit();
}

// The pads, read once a frame while one is plugged in.
let watching = false;
let wasPressed = false;
function readPads() {
  const pads = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(Boolean);
  if (!pads.length) {
    watching = false;
    return;
  }
  if (!page.pad) {
    page.pad = true;
    tell();
  }
  const pressed = pads.some((p) => p.buttons.some((b) => b.pressed));
  if (pressed || pads.some((p) => p.axes.some((a) => Math.abs(a) > 0.5))) stepAside();
  if (pressed && !wasPressed && padPressed) padPressed();
  wasPressed = pressed;
  requestAnimationFrame(readPads);
}
function watchPads() {
  if (watching) return;
  watching = true;
  requestAnimationFrame(readPads);
}

export function followDevices() {
  page.aside = false;
  page.pad = false;
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) useTouch();
  canvas.addEventListener('keydown', stepAside);
  addEventListener('gamepadconnected', watchPads);
  watchPads();
}
