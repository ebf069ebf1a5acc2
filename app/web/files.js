// The files the page writes (the picture, the flight so far) and the flights it opens to watch.
'use strict';
import {page, params} from './page.js?build=@BUILD@';

function download(blob, name) {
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

// A flight to watch, from the picker or dropped on the page: the page starts anew with it.
const openFile = document.getElementById('open-file');
function watch(file) {
  if (!file) return;
  file.text().then(function (text) {
    sessionStorage.setItem('volantis-watch', text);
    location.search = '?watch=1' + (params.get('trace') === '1' ? '&trace=1' : '');
  });
}
export function chooseFlight() { openFile.click(); }

export function offerFiles() {
  page.savePicture = savePicture;
  openFile.addEventListener('change', function () { watch(openFile.files[0]); });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) watch(e.dataTransfer.files[0]);
  });
}
