// After one visit the page starts without the network: the service worker keeps this
// build's files (app/web/sw.js; offline is 'no', then 'ready' once they are kept). A worker
// of another build is replaced at once: the page asks the server for a new one every time.
'use strict';
import {build, page} from './page.js?build=@BUILD@';

// The worker's cache for this build, as sw.js names it: after its scope, so that two copies of
// the page on one site keep their own. Kept means whole: the worker puts the page in last.
function keptHere(registration) {
  const name = 'volantis ' + registration.scope + ' ' + build;
  const kept = new URL('index.html?build=' + build, registration.scope).href;
  return caches.has(name).then((has) => has && caches.match(kept, {cacheName: name}))
    .then((found) => Boolean(found));
}

export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const checkKept = function () {
    navigator.serviceWorker.getRegistration().then(function (registration) {
      if (!registration) return;
      return keptHere(registration).then(function (kept) {
        if (kept) page.offline = 'ready';
        // The worker keeps another build: ask for this one's (offline the kept one serves).
        else return registration.update();
      });
    }).catch(function () {});
  };
  navigator.serviceWorker.addEventListener('controllerchange', checkKept);
  navigator.serviceWorker.ready.then(checkKept);
  // Asked for once the page has loaded: the worker's install then finds the files in the
  // browser's cache instead of downloading them a second time beside the page on a first visit.
  const register = function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      page.offline = 'failed: ' + e.message;
    });
  };
  if (document.readyState === 'complete') register();
  else addEventListener('load', register, {once: true});
}
