// Full screen, by the touch button or the desktop's keys, and the keys the game keeps.
'use strict';
import {canvas, stage} from './page.js?build=@BUILD@';

export function offerFullscreen() {
  const fullscreenButton = document.getElementById('fullscreen');
  // Full screen in one tap; the page plays in either orientation, so neither is locked.
  fullscreenButton.addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    if (!stage.requestFullscreen) return;
    stage.requestFullscreen().catch(function () {}).then(function () { canvas.focus(); });
  });

  // Full screen is the browser's, asked for in the key's own event (browsers allow it only
  // there); the game does not see these keys.
  stage.addEventListener('keydown', function (e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      e.stopPropagation();
      if (document.fullscreenElement) document.exitFullscreen();
      else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    }
  }, true);
  stage.addEventListener('keyup', function (e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) e.stopPropagation();
  }, true);
  // Tab is the page's, not the game's: it moves the focus on from the picture to the toolbar
  // (the game's keyboard would keep it, and a player without a pointer would be caught).
  for (const type of ['keydown', 'keyup'])
    stage.addEventListener(type, function (e) { if (e.key === 'Tab') e.stopPropagation(); }, true);
  // The keys the game flies with never scroll the page while it has the focus.
  canvas.addEventListener('keydown', function (e) {
    if (e.key.startsWith('Arrow') || e.key === ' ' || e.key === 'PageUp' ||
        e.key === 'PageDown' || e.key === 'Home' || e.key === 'End') e.preventDefault();
  });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
}
