// The player's own flights, kept by the page across visits in the browser's storage: the last
// MaxKept and every one pinned, each with its date, length and a small picture of its last
// frame, listed to watch (with the timeline), share as a link, save as a file, pin or delete:
// by the Flights button before a flight starts and once it has ended, and when one ends.
// A flight is kept when it ends, and when the page goes away while it is flown. A full or
// refused storage is told in one line and the game goes on.
'use strict';
import {tell} from './files.js?build=@BUILD@';
import {answer, ask, canvas, page, pageButton, params, program, stage} from './page.js?build=@BUILD@';

const MaxKept = 20;
const Key = 'volantis-kept';
let panel, list;
// The picture of the latest second flown: once the game ends its canvas is gone.
let lastPicture = '';

function load() {
  try {
    const kept = JSON.parse(localStorage.getItem(Key) || '[]');
    return Array.isArray(kept) ? kept : [];
  } catch (e) {
    return [];
  }
}
// Writes the list; false (told) when the storage refuses.
function store(kept) {
  try {
    localStorage.setItem(Key, JSON.stringify(kept));
    return true;
  } catch (e) {
    page.keptRefused = e.name;
    tell('This browser would not keep the flight (' + (e.name === 'QuotaExceededError'
      ? 'its storage is full' : e.name) + '): save it as a file to keep it.');
    return false;
  }
}
// The oldest unpinned ones go first beyond MaxKept.
function trimmed(kept) {
  let loose = kept.filter((f) => !f.pinned).length;
  return kept.filter((f) => f.pinned || loose-- <= MaxKept);
}

// The last frame, small.
function picture() {
  try {
    const small = document.createElement('canvas');
    small.width = 80;
    small.height = 60;
    small.getContext('2d').drawImage(canvas, 0, 0, 80, 60);
    return small.toDataURL('image/png');
  } catch (e) {
    return '';
  }
}

// The flight the player flew (not one only watched), kept once.
function keepThisFlight() {
  const t = page.timeline;
  if (page.keptThis || !page.recording || (t && t.watching) || page.state === 'loading' ||
      params.get('input') !== null || params.get('ticks') !== null)
    return;
  let recording = '';
  try {
    recording = page.recording();
  } catch (e) {
    return;
  }
  const ticks = page.ticks;
  if (!recording || ticks <= 0) return;
  page.keptThis = true;
  const kept = load();
  kept.push({id: Date.now() + '-' + Math.floor(Math.random() * 1e6), date: new Date().toISOString(),
             ticks: ticks, recording: recording, picture: picture() || lastPicture,
             pinned: false});
  if (store(trimmed(kept))) page.kept = load().length;
  if (panel && !panel.hidden) show();
}

function linkOf(flight) {
  const m = program();
  m.FS.writeFile('/kept.input', flight.recording);
  const code = answer(ask('flight-code-of', '/kept.input'));
  return code.ok ? location.href.split('#')[0].split('?')[0] + '#flight=' + code.text : '';
}

function act(flight, what) {
  const kept = load();
  const at = kept.findIndex((f) => f.id === flight.id);
  if (what === 'watch') {
    sessionStorage.setItem('volantis-watch', flight.recording);
    location.search = '?watch=1';
  } else if (what === 'share') {
    const link = linkOf(flight);
    page.keptLink = link;
    if (link && navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
    tell(link ? 'The flight\'s link: ' + link.slice(0, 60) + (link.length > 60 ? '\u2026' : '') +
         (navigator.clipboard ? ' (copied)' : '') : 'This flight gets no link.');
  } else if (what === 'save') {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([flight.recording], {type: 'text/plain'}));
    a.download = 'volantis-' + flight.date.slice(0, 19).replace(/[-:]/g, '').replace('T', '-') + '.input';
    a.click();
  } else if (what === 'pin' && at >= 0) {
    kept[at].pinned = !kept[at].pinned;
    store(kept);
  } else if (what === 'delete' && at >= 0) {
    kept.splice(at, 1);
    store(kept);
  }
  show();
}

function show() {
  list.textContent = '';
  const kept = load().reverse();
  if (!kept.length) list.textContent = 'No flight kept yet: the page keeps the flights you fly.';
  for (const flight of kept) {
    const row = document.createElement('li');
    if (flight.picture) {
      const img = document.createElement('img');
      img.src = flight.picture;
      img.alt = '';
      row.appendChild(img);
    }
    const text = document.createElement('span');
    text.textContent = new Date(flight.date).toLocaleString() + ', ' +
      (flight.ticks * 5 / 1000).toFixed(1) + ' s' + (flight.pinned ? ', pinned' : '');
    row.appendChild(text);
    for (const [what, name] of [['watch', 'Watch'], ['share', 'Link'], ['save', 'Save'],
                                ['pin', flight.pinned ? 'Unpin' : 'Pin'], ['delete', 'Delete']]) {
      const b = pageButton(name, function () { act(flight, what); });
      b.dataset.action = what;
      row.appendChild(b);
    }
    list.appendChild(row);
  }
}

export function offerKept() {
  const style = document.createElement('style');
  style.textContent =
    '#kept { position: absolute; right: 8px; top: 56px; max-height: 70%; overflow: auto; z-index: 2;' +
    ' background: rgba(16, 20, 24, 0.95); border: 1px solid #3a4a5a; border-radius: 6px;' +
    ' padding: 8px; font: 14px sans-serif; }' +
    '#kept ul { list-style: none; margin: 0; padding: 0; }' +
    '#kept li { display: flex; gap: 6px; align-items: center; margin: 4px 0; }' +
    '#kept img { width: 80px; height: 60px; image-rendering: pixelated; }' +
    '#kept button, #kept-open { min-height: 40px; font: inherit; }' +
    '#kept-open { position: absolute; right: 8px; top: 8px; z-index: 3; }';
  document.head.appendChild(style);
  panel = document.createElement('div');
  panel.id = 'kept';
  panel.hidden = true;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Your flights, kept by this page');
  const close = pageButton('Close', function () { panel.hidden = true; canvas.focus(); });
  list = document.createElement('ul');
  panel.append(list, close);
  stage.appendChild(panel);
  const open = pageButton('Flights', function () {
    panel.hidden = !panel.hidden;
    if (!panel.hidden) show();
  }, 'Your flights, kept by this page');
  open.id = 'kept-open';
  // Offered before a flight and after it: while one is flown the toolbar and controls have the
  // room.
  open.hidden = true;
  stage.appendChild(open);
  page.keptFlights = load;
  page.keepThisFlight = keepThisFlight;
  page.showKept = function () { panel.hidden = false; show(); };
  // The browser may clear a site's storage under pressure unless asked to keep it.
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().then(function (kept) { page.storageKept = kept; },
                                     function () { page.storageKept = false; });
  setInterval(function () {
    if (page.state === 'running' && canvas.width > 0) lastPicture = picture() || lastPicture;
    open.hidden = !(page.state === 'ready' || page.state === 'ended') || !load().length;
    if (page.state === 'running') panel.hidden = true;
  }, 500);
  addEventListener('pagehide', function () { if (page.state === 'running') keepThisFlight(); });
}
