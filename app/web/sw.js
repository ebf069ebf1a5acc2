'use strict';
// The page's service worker, written by app/web/pack_folder.py: it keeps one build's files so
// the page starts without the network. A build is kept whole or not at all: every file is
// checked against the SHA-256 the packing step computed before any is kept, so a half-uploaded
// deploy or a host that answers a missing file with some page leaves the last build kept (and
// its worker in charge). Caches are named after the worker's scope as well as the build, so two
// copies of the page on one site (/volantis/ and /volantis-beta/) keep and drop only their own.
const BUILD = '@BUILD@';
const FILES = [
  @FILES@
];
// What only the Clip button loads is fetched when first asked for, not at install (a first visit
// weighs no more for it), and kept then, checked as the rest.
const EAGER = FILES.filter((file) => !file.lazy);
const URLS = EAGER.map((file) => new URL(file.url, self.location).href);
const LAZY = new Map(FILES.filter((file) => file.lazy)
  .map((file) => [new URL(file.url, self.location).href, file]));
const PAGE = new URL('index.html?build=' + BUILD, self.location).href;
const PREFIX = 'volantis ' + self.registration.scope + ' ';
const CACHE = PREFIX + BUILD;

const hex = (bytes) => Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0'))
  .join('');

// One file as this build has it, or an error naming what the server gave instead.
async function fetchChecked(file) {
  // Revalidated with the server: the browser's cache may hold another deploy's answer.
  const response = await fetch(new Request(file.url, {cache: 'no-cache'}));
  if (!response.ok) throw new Error(file.url + ': the server answered ' + response.status);
  const body = await response.arrayBuffer();
  const sum = hex(await crypto.subtle.digest('SHA-256', body));
  if (sum !== file.sha256) throw new Error(file.url + ' is not this build\'s (SHA-256 ' + sum + ')');
  // Kept as the checked bytes; the transfer's coding is the server's business, not the cache's.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, {status: 200, statusText: 'OK', headers: headers});
}

// A file only the Clip button asks for: kept, or fetched, checked and kept beside the build
// (another build's bytes are refused, not served: a visit never mixes two builds).
async function keptOrChecked(request, file) {
  const found = await caches.match(request, {cacheName: CACHE, ignoreVary: true});
  if (found) return found;
  const response = await fetchChecked(file);
  if (await caches.has(CACHE)) {
    const cache = await caches.open(CACHE);
    await cache.put(request.url, response.clone()).catch(() => {});
  }
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // All fetched and checked first: a failure here fails the install and keeps nothing.
    const responses = await Promise.all(EAGER.map(fetchChecked));
    const existed = await caches.has(CACHE);
    try {
      const cache = await caches.open(CACHE);
      // The page last: a cache that holds this build's page holds all of it.
      const order = URLS.map((url, i) => i).sort((a, b) => (URLS[a] === PAGE) - (URLS[b] === PAGE));
      for (const i of order) await cache.put(URLS[i], responses[i]);
    } catch (e) {
      if (!existed) await caches.delete(CACHE); // out of room, say: nothing half kept
      throw e;
    }
    await self.skipWaiting();
  })());
});

// Caches of this scope's other builds, and those of the older workers that named caches
// 'volantis-ID' only, when they hold this scope's files (another deployment's stay).
async function ownedElsewhere(name) {
  if (name === CACHE) return false;
  if (name.startsWith(PREFIX)) return true;
  if (!/^volantis-[0-9a-f]+$/.test(name)) return false;
  const keys = await (await caches.open(name)).keys();
  return keys.length > 0 && keys.every((request) =>
    request.url.startsWith(self.registration.scope) &&
    !request.url.slice(self.registration.scope.length).includes('/'));
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (await ownedElsewhere(name)) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    // The newest page when the server answers (its files then come from the server, by their
    // build's addresses); this build's page when it does not.
    event.respondWith(fetch(request).catch(() =>
      caches.match(PAGE, {cacheName: CACHE}).then((page) => page || Response.error())));
    return;
  }
  const lazy = LAZY.get(request.url);
  if (lazy) {
    event.respondWith(keptOrChecked(request, lazy));
    return;
  }
  event.respondWith(caches.match(request, {cacheName: CACHE, ignoreVary: true})
    .then((found) => found || fetch(request)));
});
