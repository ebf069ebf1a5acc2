// The program's download, counted: the start screen shows how much of the whole has come.
'use strict';
import {fail, ofThisBuild, page} from './page.js?build=@BUILD@';

// The program's files and their sizes in bytes (app/web/pack_folder.py writes them).
const sizes = JSON.parse('@SIZES@');
const progress = document.getElementById('progress');
const status = document.getElementById('status-text');
const got = {};

function tell() {
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  const loaded = Object.keys(sizes).reduce((sum, name) => sum + Math.min(got[name] || 0, sizes[name]), 0);
  page.loaded = loaded;
  page.loadTotal = total;
  if (page.state !== 'loading') return;
  const mb = (n) => (n / 1e6).toFixed(1);
  status.textContent = (page.startWanted ? 'Starting once loaded\u2026 ' : 'Loading Volantis\u2026 ') +
    mb(loaded) + ' of ' + mb(total) + ' MB';
  progress.hidden = false;
  progress.max = total;
  progress.value = loaded;
}

// A file of this build fetched with its bytes counted as they come.
function fetchCounted(name) {
  return fetch(ofThisBuild(name)).then(function (response) {
    if (!response.ok) throw new Error(name + ' could not be loaded (' + response.status + ')');
    if (!response.body) return response;
    const reader = response.body.getReader();
    got[name] = 0;
    const counted = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) return controller.close();
          got[name] += part.value.length;
          tell();
          controller.enqueue(part.value);
        });
      },
    });
    return new Response(counted, {headers: response.headers});
  });
}

// The download starts once the start screen is painted: the screen comes first, not after the
// program's megabytes. A hidden tab paints nothing (no animation frame comes until it is shown),
// so there it starts at once, and when the tab is hidden before its first paint.
export function loadProgram(Module) {
  tell();
  let started = false;
  const begin = function () {
    if (started) return;
    started = true;
    document.removeEventListener('visibilitychange', whenHidden);
    fetchProgram(Module);
  };
  const whenHidden = function () { if (document.visibilityState === 'hidden') begin(); };
  if (document.visibilityState === 'hidden') return begin();
  document.addEventListener('visibilitychange', whenHidden);
  requestAnimationFrame(function () { setTimeout(begin, 0); });
}

function fetchProgram(Module) {
  // emscripten's loader tells the data file's bytes as "... (loaded/total)".
  Module.setStatus = function (text) {
    const part = /\((\d+)\/\d+\)/.exec(text || '');
    if (part) {
      got['volantis.data'] = Number(part[1]);
      tell();
    }
  };
  Module.instantiateWasm = function (imports, receive) {
    fetchCounted('volantis.wasm').then(function (response) {
      const wasm = new Response(response.body, {headers: {'Content-Type': 'application/wasm'}});
      return WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(wasm, imports)
        : wasm.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    }).then(function (made) {
      receive(made.instance, made.module);
    }).catch(function (e) { fail(e.message); });
    return {};
  };
  // The script runs once its text is all here.
  fetchCounted('volantis.js').then(function (response) { return response.text(); })
    .then(function (text) {
      const script = document.createElement('script');
      script.textContent = text;
      document.body.appendChild(script);
    }).catch(function () { fail('volantis.js could not be loaded'); });
}
