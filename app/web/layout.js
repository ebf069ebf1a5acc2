// Where the picture and the controls stand on the screen, placed anew at every change of size
// or of the controls shown. Nothing lies on anything else: the flight controls stand where the
// thumbs are (the middle of the sides in landscape, the lower corners in portrait), the buttons
// in the room left beside them, and the picture, the largest 4:3 the rest holds, in device
// pixels, drawn by the program itself at that size (volantis_page_picture_area).
'use strict';
import {canvas, page, program, stage, toolbar} from './page.js?build=@BUILD@';

const FrameWidth = 640, FrameHeight = 480;
const turnControls = document.getElementById('controls-turn');
const fireControls = document.getElementById('controls-fire');
const fullscreenButton = document.getElementById('fullscreen');
const linkBox = document.getElementById('linkbox');
const control = (action) => document.querySelector('[data-action="' + action + '"]');
const Gap = 4, Margin = 4;
// The size a finger needs, the touch toolbar's height: every part of the timeline is as tall.
const Finger = 48;

// The desktop's `aspect` fit: the largest picture of the frame's proportions in the area.
export function aspect(width, height) {
  if (width * FrameHeight >= height * FrameWidth)
    return {w: Math.floor(height * FrameWidth / FrameHeight), h: height};
  return {w: width, h: Math.floor(width * FrameHeight / FrameWidth)};
}

const place = (element, r) => Object.assign(element.style, {
  left: r.x + 'px', top: r.y + 'px', width: r.w + 'px', height: r.h + 'px'});
const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
// The picture's middle, which nothing may cover: its central half across and down.
export const middleOf = (p) => ({x: p.x + p.w / 4, y: p.y + p.h / 4, w: p.w / 2, h: p.h / 2});

// Lays buttons of one size out in rows inside the slots, in order, as many as each slot holds;
// gives back the ones left over.
function fill(buttons, slots, bw, bh, placed, toRight) {
  const left = buttons.slice();
  for (const slot of slots) {
    const columns = Math.floor((slot.w - 2 * Margin + Gap) / (bw + Gap));
    const rows = Math.floor((slot.h - 2 * Margin + Gap) / (bh + Gap));
    if (columns < 1 || rows < 1) continue;
    const count = Math.min(left.length, columns * rows);
    const used = Math.min(count, columns);
    // A row narrower than its slot is centred in it.
    const x0 = slot.x + (toRight ? slot.w - Margin - (used * (bw + Gap) - Gap) :
                                   Math.floor((slot.w - (used * (bw + Gap) - Gap)) / 2));
    for (let i = 0; i < count; ++i) {
      const r = {x: x0 + (i % columns) * (bw + Gap),
                 y: slot.y + Margin + Math.floor(i / columns) * (bh + Gap), w: bw, h: bh};
      place(left[i], r);
      placed.push(r);
    }
    left.splice(0, count);
    if (!left.length) break;
  }
  return left;
}

// The timeline's parts, in their order along one row.
const TimelineParts = ['back', 'play', 'forward', 'slider', 'time', 'speed', 'fly', 'clip'];
const timelinePart = (name) => document.getElementById('timeline-' + name);

// The width each part of the timeline needs: its widest text's (data-widest, where its text
// changes), a finger's at least; the slider three fingers' at least, and what its row leaves.
function timelineWidths() {
  const widths = {slider: 3 * Finger};
  for (const name of TimelineParts.filter((n) => n !== 'slider')) {
    const e = timelinePart(name), text = e.textContent, widest = e.dataset.widest;
    if (widest) e.textContent = widest;
    Object.assign(e.style, {left: '0px', width: ''});
    widths[name] = Math.max(name === 'time' ? 0 : Finger, Math.ceil(e.getBoundingClientRect().width));
    if (widest) e.textContent = text;
  }
  return widths;
}

// The timeline in a band of this width: all its parts in one row where it holds them, else the
// slider and the time above the buttons (the speed beside the slider, or in a third row, where
// the buttons' row would be too wide). Gives back the band's height.
function planTimeline(width) {
  const w = timelineWidths();
  const rowWidth = (names) => names.reduce((sum, n) => sum + w[n] + Gap, 2 * Margin - Gap);
  const plans = [
    [TimelineParts],
    [['slider', 'time'], ['back', 'play', 'forward', 'speed', 'fly', 'clip']],
    [['slider', 'time', 'speed'], ['back', 'play', 'forward', 'fly', 'clip']],
    [['slider', 'time'], ['back', 'play', 'forward', 'speed'], ['fly', 'clip']],
  ];
  const rows = plans.find((plan) => plan.every((row) => rowWidth(row) <= width)) ||
    plans[plans.length - 1];
  rows.forEach(function (names, i) {
    const spare = width - rowWidth(names);
    let x = Margin + (names.includes('slider') ? 0 : Math.floor(spare / 2));
    for (const name of names) {
      const r = {x, y: Margin + i * (Finger + Gap), w: w[name] + (name === 'slider' ? spare : 0),
                 h: Finger};
      place(timelinePart(name), r);
      x += r.w + Gap;
    }
  });
  return rows.length * (Finger + Gap) - Gap + 2 * Margin;
}

export function fit() {
  const W = stage.clientWidth, H = stage.clientHeight;
  const dpr = window.devicePixelRatio || 1;
  const touch = page.touch;
  const controls = touch && !page.aside;
  const running = page.state === 'running';
  const bw = touch ? 52 : 72, bh = touch ? 48 : 32;
  const buttons = Array.from(toolbar.querySelectorAll('button'));
  if (touch) buttons.push(fullscreenButton);
  const placed = [];
  // A flight watched has its timeline, in a band of its own (below the picture, between the
  // touch controls' sides in landscape): the rest is planned in the room left, the touch
  // controls where they stand while flying, so taking over moves nothing under the finger.
  const timeline = document.getElementById('timeline');
  const watched = !!timeline && running && !!page.timeline && page.timeline.watching;
  if (timeline) timeline.hidden = !watched;
  let band = null;
  const bandOf = (x, y, w) => watched ? {x, y, w, h: planTimeline(w)} : {x, y, w, h: 0};
  let area = {x: 0, y: 0, w: W, h: H}, slots = [];
  let portrait = false;
  if (controls) {
    // Round controls no smaller than a fingertip, fire a little larger.
    const D = Math.max(52, Math.min(72, Math.round(Math.min(W, H) / 6))), F = D + 8;
    const at = (action, x, y, size) => {
      const r = {x: Math.round(x), y: Math.round(y), w: size, h: size};
      place(control(action), r);
      placed.push(r);
    };
    if (W >= H) {
      const side = F + 16;
      band = bandOf(side, 0, Math.max(0, W - 2 * side));
      band.y = H - band.h;
      area = {x: side, y: 0, w: band.w, h: H - band.h};
      const turnH = 2 * D + 10, fireH = 2 * D + F + 20;
      const turnTop = (H - turnH) / 2, fireTop = (H - fireH) / 2;
      at('turn-anticlockwise', (side - D) / 2, turnTop, D);
      at('turn-clockwise', (side - D) / 2, turnTop + D + 10, D);
      at('speed-down', W - side + (side - D) / 2, fireTop, D);
      at('fire', W - side + (side - F) / 2, fireTop + D + 10, F);
      at('speed-up', W - side + (side - D) / 2, fireTop + D + F + 20, D);
      const room = (x, top, bottom) => [{x, y: 0, w: side, h: Math.floor(top) - Gap},
                                        {x, y: Math.ceil(bottom) + Gap, w: side,
                                         h: H - Math.ceil(bottom) - Gap}];
      const [leftTop, leftBottom] = room(0, turnTop, turnTop + turnH);
      const [rightTop, rightBottom] = room(W - side, fireTop, fireTop + fireH);
      slots = [leftTop, rightTop, leftBottom, rightBottom];
    } else {
      portrait = true;
      const bottom = H - 16, side = 12;
      at('turn-anticlockwise', side, bottom - D, D);
      at('turn-clockwise', side + D + 16, bottom - D, D);
      at('fire', W - side - F, bottom - F, F);
      at('speed-down', W - side - 2 * D - 16, bottom - F - 12 - D, D);
      at('speed-up', W - side - D, bottom - F - 12 - D, D);
      const clustersTop = bottom - F - 12 - D - 12;
      const columns = Math.max(1, Math.floor((W - 2 * Margin + Gap) / (bw + Gap)));
      const rows = Math.ceil(buttons.length / columns);
      const barH = rows * (bh + Gap) - Gap + 2 * Margin;
      // The picture at the top, the toolbar's rows below it, then the timeline.
      band = bandOf(0, 0, W);
      area = {x: 0, y: 0, w: W,
              h: Math.max(0, Math.min(clustersTop - barH - band.h, W * 3 / 4 + 1))};
      slots = [{x: 0, y: 0, w: W, h: barH}];
    }
  } else {
    band = bandOf(0, 0, W);
    band.y = H - band.h;
    area = {x: 0, y: 0, w: W, h: H - band.h};
  }
  // The picture: the largest 4:3 in the area, counted in device pixels, its corner on one.
  const areaW = Math.max(1, Math.floor(area.w * dpr)), areaH = Math.max(1, Math.floor(area.h * dpr));
  const size = aspect(areaW, areaH);
  const picture = {
    x: Math.round((area.x + (area.w - size.w / dpr) / 2) * dpr) / dpr,
    y: portrait ? 0 : Math.round((area.y + (area.h - size.h / dpr) / 2) * dpr) / dpr,
    w: size.w / dpr, h: size.h / dpr,
  };
  place(canvas, picture);
  canvas.style.visibility = 'visible';
  page.picture = {areaWidth: areaW, areaHeight: areaH, width: size.w, height: size.h, dpr,
                  x: picture.x, y: picture.y, cssWidth: picture.w, cssHeight: picture.h};
  const m = program();
  if (m && m._volantis_page_picture_area) m._volantis_page_picture_area(areaW, areaH);

  const top = area.h; // the room's bottom edge: the timeline's band lies below it
  if (portrait) {
    slots[0].y = Math.ceil(picture.y + picture.h);
    band.y = slots[0].y + slots[0].h;
  } else if (controls) {
    // Between the touch controls' sides and the picture, for what the sides do not hold.
    const side = area.x, right = Math.ceil(picture.x + picture.w);
    slots.push({x: side, y: 0, w: Math.floor(picture.x) - side, h: top},
               {x: right, y: 0, w: W - side - right, h: top});
  } else {
    const right = picture.x + picture.w, below = picture.y + picture.h;
    slots = [{x: 0, y: 0, w: Math.floor(picture.x), h: top},
             {x: Math.ceil(right), y: 0, w: W - Math.ceil(right), h: top},
             {x: 0, y: 0, w: W, h: Math.floor(picture.y)},
             {x: 0, y: Math.ceil(below), w: W, h: top - Math.ceil(below)}];
  }
  if (watched) {
    place(timeline, band);
    placed.push(band);
  }
  // What no room beside the picture holds goes in a row over its top edge, never its middle,
  // at the right: the game writes its figures at the left.
  const over = fill(buttons, slots, bw, bh, placed);
  const bar = {x: picture.x, y: picture.y, w: picture.w, h: bh + 2 * Margin};
  fill(over, [bar], bw, bh, placed, true);
  page.buttonsOver = over.map((b) => b.id);
  turnControls.hidden = fireControls.hidden = !controls || !running;
  fullscreenButton.hidden = !touch || !running;
  placeLinkBox(picture, placed, buttons, W, H);
}

// The link box: below the buttons, or over the picture's top or bottom edge, wherever it covers
// none of them and not the picture's middle; where the screen leaves no such place (a small
// one, with a timeline), over the picture's middle rather than a control.
function placeLinkBox(picture, placed, buttons, W, H) {
  if (linkBox.hidden) return;
  const h = 56;
  // Below the toolbar's lowest row where that is above the picture's middle.
  const shown = buttons.map((b) => b.getBoundingClientRect());
  const lowest = (rows) => rows.reduce((y, r) => Math.max(y, r.bottom), 0) + Gap;
  const below = lowest(shown.filter((r) => r.top < picture.y + picture.h / 4));
  const candidates = [];
  for (const w of [Math.min(W - 2 * Margin, 640), Math.floor(picture.w) - 2 * Gap])
    for (const y of [picture.y + picture.h + Gap, lowest(shown), below, picture.y + Gap, picture.y + picture.h - h - Gap])
      for (const x of [picture.x + (picture.w - w) / 2, Margin, W - w - Margin])
        candidates.push({x: Math.round(x), y: Math.round(y), w, h});
  const middle = middleOf(picture);
  const free = candidates.filter((c) => c.x >= 0 && c.y >= 0 && c.x + c.w <= W && c.y + h <= H &&
                                        !placed.some((r) => meets(c, r)));
  place(linkBox, free.find((c) => !meets(c, middle)) || free[0] || candidates[0]);
}

export function keepFitted() {
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
}
