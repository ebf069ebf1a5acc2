// Where the picture and the controls stand on the screen, placed anew at every change of size.
'use strict';
import {canvas, page, stage, toolbar} from './page.js?build=@BUILD@';

const turnControls = document.getElementById('controls-turn');
const fireControls = document.getElementById('controls-fire');
const fullscreenButton = document.getElementById('fullscreen');
// Room the touch controls take: a row or column of them with its margins (CSS pixels).
const ControlBand = 112;

// The picture at the largest whole scale that fits, or shrunk to fit where even 1 does not.
// With touch the controls stand beside it (landscape) or below it (portrait), and lie over
// its edges, translucent, only where the screen leaves no room for them.
export function fit() {
  const w = stage.clientWidth, h = stage.clientHeight;
  const touch = page.touch;
  const landscape = w >= h;
  let roomW = w, roomH = h;
  if (touch && landscape) roomW = Math.max(w - 2 * ControlBand, w / 2);
  if (touch && !landscape) roomH = Math.max(h - 2 * ControlBand, h / 2);
  let scale = Math.min(roomW / canvas.width, roomH / canvas.height);
  if (scale >= 1) scale = Math.floor(scale);
  const pw = Math.round(canvas.width * scale), ph = Math.round(canvas.height * scale);
  canvas.style.width = pw + 'px';
  canvas.style.height = ph + 'px';
  turnControls.hidden = fireControls.hidden = fullscreenButton.hidden = !touch;
  if (!touch) {
    canvas.style.position = '';
    toolbar.style.top = toolbar.style.width = '';
    return;
  }
  const left = Math.round((w - pw) / 2);
  const top = landscape ? Math.round((h - ph) / 2) : Math.round(Math.min((h - ph) / 2, 8));
  canvas.style.position = 'absolute';
  canvas.style.left = left + 'px';
  canvas.style.top = top + 'px';
  const place = function (panel, x, y, width, height, column) {
    Object.assign(panel.style, {left: x + 'px', top: y + 'px', width: width + 'px',
                                height: height + 'px', flexDirection: column ? 'column' : 'row'});
  };
  // Full screen and the toolbar sit in the corners of the controls' room, out of the
  // picture's way: above the controls beside it, or in a row below it.
  fullscreenButton.style.top = (landscape ? 8 : top + ph + 8) + 'px';
  toolbar.style.top = (landscape ? 4 : top + ph + 8) + 'px';
  toolbar.style.width = landscape ? '' : '230px';
  if (landscape) {
    const side = Math.max(left, ControlBand);
    const over = left < ControlBand;
    place(turnControls, 0, 0, side, h, true);
    place(fireControls, w - side, 0, side, h, true);
    turnControls.classList.toggle('over', over);
    fireControls.classList.toggle('over', over);
  } else {
    const below = h - (top + ph);
    const band = Math.max(below, ControlBand);
    const over = below < ControlBand;
    place(turnControls, 0, h - band, Math.round(w / 2), band, false);
    place(fireControls, Math.round(w / 2), h - band, w - Math.round(w / 2), band, false);
    turnControls.classList.toggle('over', over);
    fireControls.classList.toggle('over', over);
  }
}

export function keepFitted() {
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
}
