// The toolbar: the desktop's pause, screenshot and recording, a flight to watch and its link.
'use strict';
import {chooseFlight, saveFlight} from './files.js?build=@BUILD@';
import {canvas, command, ofThisBuild, page} from './page.js?build=@BUILD@';

const pauseButton = document.getElementById('pause');

function showPaused(paused) {
  if (paused < 0) return;
  page.paused = paused === 1;
  pauseButton.setAttribute('aria-pressed', String(page.paused));
  pauseButton.textContent = page.paused ? 'Go on' : 'Pause';
}

export function offerToolbar() {
  pauseButton.addEventListener('click', function () { showPaused(command('pause')); canvas.focus(); });
  // P and Pause are the game's own keys: the button follows them.
  canvas.addEventListener('keyup', function (e) {
    if (e.key === 'p' || e.key === 'P' || e.key === 'Pause')
      setTimeout(function () { showPaused(command('paused')); }, 50);
  });
  // A hidden tab pauses the game; coming back goes on where it stopped, without the missed ticks.
  let pausedByHiding = false;
  document.addEventListener('visibilitychange', function () {
    if (page.state !== 'running') return;
    if (document.hidden && !page.paused) {
      pausedByHiding = true;
      showPaused(command('pause-on'));
    } else if (!document.hidden && pausedByHiding) {
      pausedByHiding = false;
      showPaused(command('pause-off'));
    }
  });
  page.screenshot = function () { return command('screenshot'); };
  document.getElementById('shot').addEventListener('click', function () {
    page.screenshot();
    canvas.focus();
  });
  document.getElementById('save').addEventListener('click', function () {
    saveFlight();
    canvas.focus();
  });
  document.getElementById('open').addEventListener('click', chooseFlight);
  // The clip's code (and its muxer) is loaded at the first click only.
  const clip = document.getElementById('clip');
  clip.addEventListener('click', function (e) {
    import(ofThisBuild('./clip.js')).then(function (m) { m.clickClip(clip, e); });
  });
}
