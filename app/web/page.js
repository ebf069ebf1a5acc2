// What every part of the page shares: its elements, its state (window.volantisPage, which the
// tests read too), the messages it shows and the program's calls.
'use strict';

// The hash of this build's files (app/web/pack_folder.py writes it): the page asks for its
// files with it, so it never runs with another build's.
export const build = '@BUILD@';
export const ofThisBuild = (file) => file + '?build=' + build;
export const params = new URLSearchParams(location.search);

const byId = (id) => document.getElementById(id);
export const stage = byId('stage');
export const canvas = byId('canvas');
export const start = byId('start');
export const toolbar = byId('toolbar');
const message = byId('message');
const messageText = byId('message-text');

// What the page shows and what tests read: state is loading, ready, running, ended or failed.
export const page = window.volantisPage = {
  touch: false, controls: {},
  state: 'loading', text: '', records: {}, ticks: 0, errors: [],
  loadStarted: performance.now(), startClicked: 0, firstFrame: 0, build: build,
  offline: 'no',
};

export function show(kind, text) {
  message.hidden = false;
  message.className = 'panel' + (kind === 'failed' ? ' error' : '');
  messageText.textContent = text;
}
export function hideMessage() { message.hidden = true; }
export function fail(text, whole) {
  if (page.state === 'failed') return;
  page.state = 'failed';
  page.text = text;
  start.hidden = true;
  show('failed', whole ? text : 'Volantis stopped with an error: ' + text);
}

// The program's calls, once it is loaded (window.Module is emscripten's).
export const program = () => window.Module;
export function command(name) {
  const m = program();
  return m && m._volantis_page_command ? m.ccall('volantis_page_command', 'number',
                                                 ['string'], [name]) : -1;
}
export function ask(question, text) {
  const m = program();
  if (!m || !m._volantis_page_ask) return '';
  return m.ccall('volantis_page_ask', 'string', ['string', 'string'], [question, text]);
}
// An answer of the program: "ok" or "refused" on its first line, the rest below.
export function answer(text) {
  const line = text.indexOf('\n');
  return {ok: text.slice(0, line) === 'ok', text: text.slice(line + 1)};
}

// A button of the page's own, made as all of them are: its text, what a click does, and a label
// (read out and shown on hover) where the text alone does not say it.
export function pageButton(text, onClick, label) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  if (label) {
    b.title = label;
    b.setAttribute('aria-label', label);
  }
  b.addEventListener('click', onClick);
  return b;
}
