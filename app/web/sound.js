// The game's sound: the player is told when the browser refuses it, and a click turns it on.
'use strict';
import {canvas, page} from './page.js?build=@BUILD@';

const notice = document.getElementById('notice');
// Audio contexts made by the game's sound, to tell the player when the browser refuses sound.
const audioContexts = [];

export function countSound() {
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    const Counted = function (options) {
      const context = new NativeAudioContext(options);
      audioContexts.push(context);
      return context;
    };
    Counted.prototype = NativeAudioContext.prototype;
    window.AudioContext = window.webkitAudioContext = Counted;
  }
  // A click or a tap on the game turns sound on (a touch cancels the click that would follow).
  const resume = function () {
    audioContexts.forEach(function (c) { if (c.state !== 'running') c.resume().then(checkSound); });
  };
  canvas.addEventListener('mousedown', resume);
  canvas.addEventListener('touchstart', resume, {passive: true});
}

export function checkSound() {
  const refused = audioContexts.some(function (c) { return c.state !== 'running'; });
  page.soundRefused = refused;
  page.audioStates = audioContexts.map(function (c) { return c.state; });
  if (refused) {
    notice.textContent = 'Sound is off: the browser did not allow it to start. ' +
                         (page.touch ? 'Tap' : 'Click') + ' the game to turn it on.';
    notice.hidden = false;
  } else {
    notice.hidden = true;
  }
}
