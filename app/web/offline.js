// After one visit the page starts without the network: the service worker keeps this
// build's files (app/web/sw.js; offline is 'no', then 'ready' once they are kept). A worker
// of another build is replaced at once: the page asks the server for a new one every time.
'use strict';
import {build, page} from './page.js?build=@BUILD@';

export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const checkKept = function () {
    caches.has('volantis-' + build).then(function (kept) {
      if (kept) page.offline = 'ready';
      // The worker keeps another build: ask for this one's (offline the kept one serves).
      else navigator.serviceWorker.getRegistration().then(function (r) { return r && r.update(); })
        .catch(function () {});
    });
  };
  navigator.serviceWorker.addEventListener('controllerchange', checkKept);
  navigator.serviceWorker.ready.then(checkKept);
  navigator.serviceWorker.register('sw.js').catch(function (e) {
    page.offline = 'failed: ' + e.message;
  });
}
