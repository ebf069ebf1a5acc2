// The files the page writes (the picture, the flight so far) and the flights it opens to watch.
'use strict';
import {ask, page, params} from './page.js?build=@BUILD@';

export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
}
function stamp() {
  const d = new Date(), two = function (n) { return String(n).padStart(2, '0'); };
  return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
         two(d.getMinutes()) + two(d.getSeconds());
}

// The game's last frame (as the desktop's F12 takes it, not the canvas, which may show an
// earlier one), saved as a PNG file: the program hands it over as R, G, B bytes.
function savePicture(rgb, width, height) {
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  const context = picture.getContext('2d');
  const image = context.createImageData(width, height);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    image.data[j] = rgb[i];
    image.data[j + 1] = rgb[i + 1];
    image.data[j + 2] = rgb[i + 2];
    image.data[j + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  picture.toBlob(function (png) { if (png) download(png, 'volantis-' + stamp() + '.png'); },
                 'image/png');
}

export function saveFlight() {
  download(new Blob([page.recording()], {type: 'text/plain'}), 'volantis-' + stamp() + '.input');
}

// A line for the player at the foot of the page, for a while.
const notice = document.getElementById('notice');
let noticeTimer = 0;
export function tell(text) {
  page.told = text;
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(function () { notice.hidden = true; }, 10000);
}
const megabytes = (n) => (n / (1 << 20)).toFixed(1) + ' MB';
// The largest flight file: the program's reader's limit, as the desktop's.
const flightLimit = () => Number(ask('flight-limit', '')) || 0;

// A flight to watch, from the picker or dropped on the page: the page starts anew with it.
// A file larger than the reader takes is refused before a byte of it is read.
const openFile = document.getElementById('open-file');
function watch(file, dropped) {
  if (!file) return;
  const limit = flightLimit();
  if (!limit) return tell('The page is still loading: open the flight again in a moment.');
  if (file.size > limit)
    return tell(file.name + ' is ' + megabytes(file.size) + ': a flight file holds at most ' +
                megabytes(limit) + ', so nothing of it was read.');
  // A drop may be a slip of the hand: a flight in progress ends only when the player says so.
  if (dropped && page.state === 'running' &&
      !confirm('Watch ' + file.name + '? The flight you are flying ends (save it first to keep it).'))
    return;
  file.text().then(function (text) {
    try {
      sessionStorage.setItem('volantis-watch', text);
    } catch (e) {
      tell('This browser could not keep ' + file.name + ' for the page (' + e.name + '): the ' +
           'flight goes on.');
      return;
    }
    location.search = '?watch=1' + (params.get('trace') === '1' ? '&trace=1' : '');
  }, function (e) { tell(file.name + ' could not be read: ' + e.message); });
}
export function chooseFlight() { openFile.click(); }
// Open's title names the limit, once the program can tell it.
export function nameFlightLimit() {
  const limit = flightLimit();
  if (limit) document.getElementById('open').title += ' (a file of at most ' + megabytes(limit) + ')';
}

export function offerFiles() {
  page.savePicture = savePicture;
  openFile.addEventListener('change', function () { watch(openFile.files[0]); });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    watch(e.dataTransfer.files[0], true);
  });

}
