// The link of the flight so far (or of the last one): this page's address with the whole
// recording in its fragment, shown to copy, and copied where the browser allows it.
'use strict';
import {answer, ask, canvas, page, toolbar} from './page.js?build=@BUILD@';

const linkBox = document.getElementById('linkbox');
const linkField = document.getElementById('link-field');

function shareLink() {
  const code = answer(ask('flight-code', ''));
  const link = code.ok ? location.href.split('#')[0] + '#flight=' + code.text : '';
  page.link = link;
  linkField.value = code.ok ? link : 'No link: ' + code.text;
  const bar = toolbar.getBoundingClientRect();
  linkBox.style.left = (page.touch ? bar.left : bar.right + 4) + 'px';
  linkBox.style.top = (page.touch ? bar.bottom + 4 : bar.top) + 'px';
  linkBox.hidden = false;
  linkField.focus();
  linkField.select();
  if (code.ok && navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(link).catch(function () {});
  return link;
}
function closeLink() { linkBox.hidden = true; canvas.focus(); }

export function offerLinks() {
  page.shareLink = shareLink;
  document.getElementById('link').addEventListener('click', function () { shareLink(); });
  document.getElementById('link-close').addEventListener('click', closeLink);
  linkField.addEventListener('keydown', function (e) { if (e.key === 'Escape') closeLink(); });
  // A flight link typed into the address of an open page starts it anew with the flight.
  addEventListener('hashchange', function () {
    if (location.hash.startsWith('#flight=')) location.reload();
  });
}
