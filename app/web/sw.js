'use strict';
// The page's service worker, written by app/web/pack_folder.py: it keeps one build's files so
// the page starts without the network. Each build's files sit in a cache named after the hash
// of their contents and are asked for with that hash in their address, so a page only ever gets
// the files of its own build; a new build's worker takes over at once and drops the old caches.
const BUILD = '@BUILD@';
const CACHE = 'volantis-' + BUILD;
const FILES = [@FILES@];
const PAGE = 'index.html';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((file) =>
    // Files asked for by name are revalidated; the others carry the build in their address.
    cache.add(new Request(file, {cache: file.includes('?build=') ? 'default' : 'no-cache'})))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('volantis-') && name !== CACHE)
    .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    // The newest page when the server answers (its files then come from the server, by their
    // build's addresses); this build's page when it does not.
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match(PAGE)).then((page) =>
        page || Response.error())));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request))
    .then((found) => found || fetch(request)));
});
