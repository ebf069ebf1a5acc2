// The link of the flight so far (or of the last one): this page's address with the whole
// recording in its fragment, shown to copy, and copied where the browser allows it.
'use strict';
import {fit} from './layout.js?build=@BUILD@';
import {answer, ask, canvas, page} from './page.js?build=@BUILD@';
import {momentLink} from './timeline.js?build=@BUILD@';

const linkBox = document.getElementById('linkbox');
const linkField = document.getElementById('link-field');
const copyButton = document.getElementById('link-copy');
const momentField = document.getElementById('moment-field');
const canCopy = () => !!(navigator.clipboard && navigator.clipboard.writeText);

function copy(link) {
  return navigator.clipboard.writeText(link).then(function () {
    page.copied = link;
    copyButton.textContent = 'Copied';
  });
}

function shareLink() {
  const code = answer(ask('flight-code', ''));
  const link = code.ok ? location.href.split('#')[0] + '#flight=' + code.text : '';
  page.link = link;
  linkField.value = code.ok ? link : 'No link: ' + code.text;
  // While a flight is watched, the link of this moment of it too.
  page.momentLink = code.ok && page.timeline && page.timeline.watching ? momentLink(link) : '';
  momentField.value = page.momentLink;
  momentField.hidden = !page.momentLink;
  copyButton.hidden = !code.ok || !canCopy();
  copyButton.textContent = 'Copy';
  linkBox.hidden = false;
  fit();
  linkField.focus();
  linkField.select();
  if (code.ok && canCopy()) copy(link).catch(function () {});
  return link;
}
function closeLink() {
  linkBox.hidden = true;
  canvas.focus();
}

export function offerLinks() {
  page.shareLink = shareLink;
  document.getElementById('link').addEventListener('click', function () { shareLink(); });
  document.getElementById('link-close').addEventListener('click', closeLink);
  // Copying asked for by hand: the field's whole text is selected too, for the browser's own copy.
  copyButton.addEventListener('click', function () {
    linkField.select();
    copy(page.link).catch(function () { copyButton.textContent = 'Select and copy'; });
  });
  linkField.addEventListener('keydown', function (e) { if (e.key === 'Escape') closeLink(); });
  // A tap in the field selects the whole link, ready for the browser's copy.
  linkField.addEventListener('focus', function () { linkField.select(); });
  momentField.addEventListener('focus', function () { momentField.select(); });
  // A flight link typed into the address of an open page starts it anew with the flight.
  addEventListener('hashchange', function () {
    if (location.hash.startsWith('#flight=')) location.reload();
  });
}
